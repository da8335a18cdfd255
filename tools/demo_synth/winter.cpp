// SPDX-License-Identifier: GPL-3.0-or-later
// Winter Night: a night of hard frost by a frozen lake in the forest.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// Over the ice the cold, still air carries far and the shores answer late;
// the snowy forest swallows the highs.
const Room kLake{3.0, 5000, 3.0, 0.06};
const Room kSnowyForest{0.9, 2500, 1.3, 0.02};
const std::vector<Echo> kShoreEchoes = {{0.8, 0.25, 0.6}, {1.7, 0.15, -0.5}};

// High in the spruces a cold wind sighs through the needles, in long swells.
Stereo spruceWind(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.3;
        shape.wander = 0.12;
        shape.gustsPerMinute = 3;
        shape.gustLo = 0.15;
        shape.gustHi = 0.4;
        shape.riseLo = 3;
        shape.riseHi = 6;
        shape.fallLo = 4;
        shape.fallHi = 9;
        const std::vector<double> speed = windSpeed(1801, s.size(), shape);
        addFoliage(s, 1802, speed, 1600, 11000, 0.7);
        WindVoice soft;
        soft.lowHz = 140;
        soft.highHz = 500;
        soft.body = 0.5;
        soft.rumble = 0.05;
        soft.air = 0.15;
        addWind(s, 1803, speed, soft, 0.25);
    });
}

// The lake: ice settling far out, its song thin and far, now and then a
// deep murmur under the frost's hush.
Stereo lake(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1811);
        Stereo dry(s.size());
        // Many, faint and far: a texture of the ice at work rather than
        // events one would know again.
        for (double t = rng.range(0.5, 3); t < double(s.size()) / kRate; t += rng.range(1.5, 6)) {
            const double from = rng.range(2500, 6000);
            addIceSong(dry, rng, samples(t), rng.range(0.01, 0.05), from, rng.range(150, 400), rng.range(0.35, 0.9),
                       1 + rng.below(3), {rng.bi() * 0.8, 1.0});
        }
        for (double t = rng.range(5, 20); t < double(s.size()) / kRate; t += rng.range(18, 30))
            addKnock(dry, rng, samples(t), rng.range(45, 70), {1.0, 1.6, 2.3}, 0.5, 0.08, {rng.bi() * 0.6, 1.0}, 0);
        addReverb(dry, dry, kLake, 0.5);
        s.mix(dry);
        addNoiseBed(s, 1812, StereoNoise::kPink, 150, 18000, 0.03, wandering(1813, 0.7, 1.0, 3, 8));
    });
}

// Calm: snow falling through windless trees, sifting from the branches,
// now and then a clump dropping softly.
Stereo snowfall(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        addNoiseBed(s, 1821, StereoNoise::kWhite, 3000, 18500, 0.03, wandering(1822, 0.5, 1.0, 2, 6));
        Rng rng(1823);
        Stereo dry(s.size());
        addRain(dry, rng, kSnow, 60, [](double) { return 50.0; }, 0.05, 1.0);
        for (double t = rng.range(1, 5); t < double(s.size()) / kRate; t += rng.range(3, 9)) {
            const Place place{rng.bi() * 0.8, 1.0};
            addKnock(dry, rng, samples(t), rng.range(70, 120), {1.0, 1.7}, 0.03, rng.range(0.03, 0.06), place, 0);
            // The powder that follows it down, soft.
            Biquad hp, lp;
            hp.highpass(1500, 0.7);
            lp.lowpass(7000, 0.7);
            const size_t a = samples(t + 0.02), n = samples(rng.range(0.6, 1.4));
            double gl, gr;
            panGains(place.pan, gl, gr);
            for (size_t i = 0; i < n && a + i < dry.size(); ++i) {
                const double x = double(i) / double(n), v = 0.03 * std::sin(kPi * x) * (1 - x) * lp.process(hp.process(rng.bi()));
                dry.l[a + i] += float(v * gl);
                dry.r[a + i] += float(v * gr);
            }
        }
        addReverb(dry, dry, kSnowyForest, 0.4);
        s.mix(dry);
    });
}

// A blizzard: a hard wind driving fine snow, gust after gust, whistling.
Stereo blizzard(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.65;
        shape.wander = 0.15;
        shape.gustsPerMinute = 8;
        shape.gustLo = 0.25;
        shape.gustHi = 0.7;
        shape.riseLo = 1.2;
        shape.riseHi = 3;
        const std::vector<double> speed = windSpeed(1831, s.size(), shape);
        WindVoice voice;
        voice.lowHz = 220;
        voice.highHz = 1000;
        voice.rumble = 0.6;
        voice.air = 0.5;
        voice.whistle = 0.4;
        voice.whistleLo = 650;
        voice.whistleHi = 1600;
        addWind(s, 1832, speed, voice, 0.3);
        // Driven snow: a fine, high hiss that grows with the wind.
        addFoliage(s, 1833, speed, 4000, 16500, 0.35);
    });
}

// Lake ice singing: a crack runs out across the ice and its wave comes back
// as falling, ringing chirps.
Stereo iceSong(double) {
    return oneShotOf(6, 2.0, [](Stereo& s) {
        Rng rng(1841);
        Stereo dry(s.size());
        addIceSong(dry, rng, samples(0.05), 0.5, 6500, 220, 0.55, 4, {-0.3, 1.0});
        addIceSong(dry, rng, samples(0.9), 0.3, 5200, 300, 0.45, 3, {0.2, 1.0});
        addReverb(dry, dry, kLake, 0.45);
        s.mix(dry);
    });
}

// The ice sheet booms as it contracts in the cold: a deep thud, then its
// wave singing away over the lake.
Stereo iceBoom(double) {
    return oneShotOf(7, 2.5, [](Stereo& s) {
        Rng rng(1851);
        Stereo dry(s.size());
        addKnock(dry, rng, samples(0.05), 52, {1.0, 1.5, 2.2}, 0.35, 0.8, {0.4, 1.0}, 0.3);
        addIceSong(dry, rng, samples(0.1), 0.35, 2800, 110, 1.3, 3, {0.45, 1.0});
        addReverb(dry, dry, kLake, 0.55);
        s.mix(dry);
    });
}

// A tree splitting in the frost: a sharp crack like a shot, its echo off
// the shores.
Stereo frostCrack(double) {
    return oneShotOf(4.5, 1.8, [](Stereo& s) {
        Rng rng(1861);
        Stereo dry(s.size());
        addBurst(dry, rng, samples(0.05), 0.003, 2500, 0.5, 1.0, {-0.6, 1.0});
        addKnock(dry, rng, samples(0.05), 340, {1.0, 2.6, 4.1, 6.3}, 0.03, 0.6, {-0.6, 1.0}, 0.5);
        addKnock(dry, rng, samples(0.11), 420, {1.0, 2.4}, 0.02, 0.25, {-0.6, 1.0}, 0.5);
        addEchoes(dry, dry, kShoreEchoes, 3000);
        addReverb(dry, dry, kSnowyForest, 0.5);
        s.mix(dry);
    });
}

Stereo greyOwl(double) {
    Rng rng(1871);
    const Call call = greatGreyOwl(rng);
    return oneShotOf(callLength(call) + 1.8, 1.2, [&](Stereo& s) { addCall(s, 0.05, call, {-0.4, 1.0}, kSnowyForest, 0.5); });
}

Stereo dogFar(double) {
    Rng rng(1881);
    const Call call = dogBark(rng);
    return oneShotOf(callLength(call) + 3.0, 1.5, [&](Stereo& s) {
        Stereo dry(s.size());
        addCall(dry, 0.05, call, {0.7, 1.0}, kLake, 0.5, {{800, 5, 1.2}, {2500, -10, 0.7}});
        addEchoes(dry, dry, kShoreEchoes, 2000);
        s.mix(dry);
    });
}

}  // namespace

AmbienceDef winterAmbience() {
    return {"Winter Night",
            "winter",
            {"A night of hard frost by a frozen lake in the forest.", "Calm: snow falling. Busy: a blizzard.",
             "The ice sings and booms, a tree cracks in the frost, a great grey owl hoots, a dog barks across the lake."},
            {{"wind_spruce.ogg", true, 0, false, 57.43, -1.2, spruceWind},
             {"ice_lake.ogg", false, 0, false, 62.09, -7.0, lake},
             {"snowfall.ogg", false, 1, false, 48.19, -5.0, snowfall},
             {"wind_blizzard.ogg", true, 2, false, 51.53, 1.0, blizzard},
             {"ice_song.ogg", false, 0, true, 0, -3.0, iceSong},
             {"ice_boom.ogg", false, 0, true, 0, -3.0, iceBoom},
             {"frost_crack.ogg", false, 0, true, 0, -6.0, frostCrack},
             {"dog_far.ogg", false, 0, true, 0, -9.0, dogFar},
             {"great_grey_owl.ogg", false, 1, true, 0, -6.0, greyOwl}}};
}

}  // namespace qdemo
