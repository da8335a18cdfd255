// SPDX-License-Identifier: GPL-3.0-or-later
// Rain on Leaves: steady rain in a beech wood.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// Describes a rain ambience as a table of sound files, each paired with the function that renders
// it. Loop functions render to the length they are handed, while one-shots ignore that argument
// and set their own. Most renderers build drops or calls dry, add the reverb of this shared room,
// then mix the result into the output. Generators start from fixed numbers, a different one for
// each, so layers do not share a random sequence.
const Room kBeechWood{1.1, 4500, 1.3, 0.012};

// The canopy: the hiss of countless far drops, and nearer drops on leaves
// drop by drop, their rate following the rain's slow swells.
Stereo canopy(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        // The swell is stored sample by sample before use because each next() moves it on. Hiss
        // and drops can then read the same curve and rise together. At 1.1 the drop rate is 700 *
        // 1.1 = 770, still under the 800 passed beside it.
        auto swell = std::make_shared<Wander>(1101, 0.75, 1.1, 5, 14);
        std::vector<double> rate(s.size());
        for (double& r : rate) r = swell->next();
        addRainHiss(s, 1102, 0.3, [&rate](size_t i) { return rate[i]; });
        Rng rng(1103);
        Stereo drops(s.size());
        addRain(drops, rng, kLeaf, 800, [&rate](double t) { return 700 * valueAt(rate, t); }, 0.4, 1.0);
        // Only the drops get reverb; the hiss went straight into s.
        addReverb(drops, drops, kBeechWood, 0.3);
        s.mix(drops);
    });
}

// Drips from the trees: large drops gathered on leaves falling through the
// canopy onto leaves and into puddles, a few a second.
Stereo treeDrips(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1111);
        Stereo dry(s.size());
        const auto busy = contour(1112, 0.5, 1.0, 3, 9, s.size());
        // The rate is 9 * busy(t), so the contour's 0.5 to 1.0 gives 4.5 to 9 drips a second, and
        // 9 is also the ceiling passed in. Raise both figures together.
        scatterVarying(rng, s.size(), 9, [&busy](double t) { return 9 * busy(t); },
                       [&](size_t at) {
                           const double size = rng.range(0.45, 1.0);
                           const Place place{rng.bi() * 0.9, 1.0};
                           addDrop(dry, rng, at, size, rng.chance(0.3) ? kPuddle : kLeaf, rng.range(0.3, 0.8), place);
                       });
        addReverb(dry, dry, kBeechWood, 0.45);
        s.mix(dry);
        addRainHiss(s, 1113, 0.05, [](size_t) { return 1.0; });
    });
}

// A lull: a fine rain, puddles plinking and a rivulet trickling by the path.
Stereo lull(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1121);
        Stereo dry(s.size());
        // Here the rate is constant and equals the ceiling, unlike the swelling canopy.
        addRain(dry, rng, kLeaf, 220, [](double) { return 220.0; }, 0.05, 1.0);
        addRain(dry, rng, kPuddle, 30, [](double) { return 26.0; }, 0.35, 0.9);
        BubbleCloud trickle;
        trickle.rMin = 0.6;
        trickle.rMax = 4.0;
        trickle.beta = 1.8;
        trickle.level = 0.2;
        trickle.pan = 0.55;
        trickle.spread = 0.2;
        const auto gurgle = contour(1122, 0.2, 1.0, 0.3, 1.2, s.size());
        // The gurgle contour tops out at 1.0, which keeps the bubble rate within the 140 given
        // before it.
        addBubbles(dry, rng, trickle, 140, [&gurgle](double t) { return 140 * gurgle(t); });
        addReverb(dry, dry, kBeechWood, 0.35);
        s.mix(dry);
        addRainHiss(s, 1123, 0.12, wandering(1124, 0.7, 1.0, 4, 10));
    });
}

// A downpour: sheets of rain that surge and ease over seconds, drops
// splashing on leaves and soil, and the low roar of it all.
Stereo downpour(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape sheets;
        sheets.base = 0.75;
        sheets.wander = 0.12;
        sheets.gustsPerMinute = 7;
        sheets.gustLo = 0.15;
        sheets.gustHi = 0.4;
        // One gust curve drives the hiss, the brown noise and both drop layers, so a surge is
        // heard in all of them at once. At 0.75 it asks for 1800 leaf and 487.5 ground drops a
        // second; above about 1.33 the leaf rate would pass its 3200 ceiling.
        const std::vector<double> rate = windSpeed(1131, s.size(), sheets);
        addRainHiss(s, 1132, 0.9, [&rate](size_t i) { return rate[i]; });
        addNoiseBed(s, 1133, StereoNoise::kBrown, 40, 380, 0.5, [&rate](size_t i) { return rate[i]; });
        Rng rng(1134);
        Stereo drops(s.size());
        addRain(drops, rng, kLeaf, 3200, [&rate](double t) { return 2400 * valueAt(rate, t); }, 0.16, 1.0);
        addRain(drops, rng, kGround, 900, [&rate](double t) { return 650 * valueAt(rate, t); }, 0.2, 1.0);
        addReverb(drops, drops, kBeechWood, 0.25);
        s.mix(drops);
    });
}

Stereo thunderFar(double) {
    return oneShotOf(12, 3.5, [](Stereo& s) { addThunder(s, 1141, samples(0.1), {7000, 9000, 2200, 0.7, 0, 1}, -0.4); });
}

Stereo thunderNear(double) {
    return oneShotOf(12, 3.5, [](Stereo& s) { addThunder(s, 1151, samples(0.05), {1500, 7000, 2000, 0.6, 0.5, 1}, 0.3); });
}

Stereo pigeon(double) {
    Rng rng(1161);
    const Call call = woodPigeon(rng);
    // The length follows the generated call: it starts at 0.05, so the extra 1.2 leaves 1.15
    // seconds after it for the reverb to fade.
    return oneShotOf(callLength(call) + 1.2, 0.8,
                     [&](Stereo& s) { addCall(s, 0.05, call, {-0.55, 1.0}, kBeechWood, 0.5, {{700, 4, 1.0}}); });
}

Stereo crowInRain(double) {
    Rng rng(1171);
    const Call call = crow(rng);
    return oneShotOf(callLength(call) + 1.3, 0.9, [&](Stereo& s) {
        // The crow gets a room of its own instead of the shared beech wood.
        addCall(s, 0.05, call, {0.65, 1.0}, {1.6, 3000, 1.6, 0.03}, 0.7, {{1400, 8, 1.5}, {3200, -6, 1.0}});
    });
}

Stereo blackbirdBetweenShowers(double) {
    Rng rng(1181);
    Call call = blackbird(rng);
    // Measured before the second song is appended, since appending changes the call's length.
    const double first = callLength(call);
    for (Syllable s : blackbird(rng)) {
        // Shifts a copy of each syllable past the first song plus a 1.4 second pause. With a first
        // song of 3 seconds, a syllable at 0.2 moves to 4.6.
        s.start += first + 1.4;
        call.push_back(s);
    }
    return oneShotOf(callLength(call) + 1.2, 0.8, [&](Stereo& s) { addCall(s, 0.05, call, {0.3, 1.0}, kBeechWood, 0.45); });
}

}  // namespace

// Entries with a length of 0 are the one-shots, whose functions ignore it. The number after the
// first flag is 1 for the lull and blackbird, 2 for the downpour and near thunder, and 0
// otherwise, in step with the calm and busy text.
AmbienceDef rainAmbience() {
    return {"Rain on Leaves",
            "rain",
            {"Steady rain in a beech wood.", "Calm: a lull, puddles and a rivulet. Busy: a downpour.",
             "Thunder far and near, a wood pigeon, a crow, a blackbird between the showers."},
            {{"rain_canopy.ogg", true, 0, false, 53.17, -1.2, canopy},
             {"rain_tree_drips.ogg", false, 0, false, 61.03, -7.0, treeDrips},
             {"rain_lull.ogg", false, 1, false, 47.39, -3.0, lull},
             {"rain_downpour.ogg", true, 2, false, 49.91, 2.0, downpour},
             {"thunder_far.ogg", true, 0, true, 0, -3.0, thunderFar},
             {"wood_pigeon.ogg", false, 0, true, 0, -4.0, pigeon},
             {"crow_rain.ogg", false, 0, true, 0, -5.0, crowInRain},
             {"blackbird.ogg", false, 1, true, 0, -4.0, blackbirdBetweenShowers},
             {"thunder_near.ogg", true, 2, true, 0, 3.0, thunderNear}}};
}

}  // namespace qdemo
