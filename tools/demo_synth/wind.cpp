// SPDX-License-Identifier: GPL-3.0-or-later
// Mountain Wind: wind over a high pass.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// Rock walls across the valley answer late and dull.
const std::vector<Echo> kValleyEchoes = {{0.42, 0.22, -0.7}, {0.93, 0.14, 0.6}, {1.61, 0.08, -0.2}};
// Shared by the breeze's stream, the animal calls, the cowbells and the rockfall, so that they
// seem to stand in one space; a change here alters them all.
const Room kPass{1.2, 2500, 2.0, 0.03};

// The wind through the pass: a broad rush whose pitch and level climb in
// each gust, whistling round the rocks when it blows hardest.
Stereo pass(double seconds) {
    // Take lengths from s.size(), not from `seconds`: the buffer is longer than the finished loop,
    // and the speed curve must also cover the settling start and the folded end.
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.42;
        shape.wander = 0.12;
        shape.gustsPerMinute = 6;
        shape.gustLo = 0.15;
        shape.gustHi = 0.55;
        WindVoice voice;
        voice.lowHz = 160;
        voice.highHz = 750;
        voice.q = 0.6;
        voice.rumble = 0.45;
        voice.air = 0.22;
        voice.whistle = 0.18;
        voice.whistleLo = 550;
        voice.whistleHi = 1300;
        // The noise (1401) and the gust curve (1402) have seeds of their own; as the seeds are
        // fixed, each run renders the same wind.
        addWind(s, 1401, windSpeed(1402, s.size(), shape), voice, 0.35);
    });
}

// The wind combing the short alpine grass and hissing over the scree, in
// gusts of its own.
Stereo scree(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.4;
        shape.gustsPerMinute = 5;
        shape.gustLo = 0.2;
        shape.gustHi = 0.5;
        // One speed curve drives both the grass and the wind's edge below, so their gusts rise and
        // fall together.
        const std::vector<double> speed = windSpeed(1411, s.size(), shape);
        addFoliage(s, 1412, speed, 2200, 15000, 0.5);
        WindVoice edge;
        edge.lowHz = 600;
        edge.highHz = 1800;
        edge.q = 1.2;
        edge.body = 0.5;
        edge.rumble = 0;
        edge.air = 0.3;
        addWind(s, 1413, speed, edge, 0.2);
    });
}

// Calm: a soft breeze, and the stream far below in the valley.
Stereo breeze(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.22;
        shape.wander = 0.08;
        shape.gustsPerMinute = 3;
        shape.gustLo = 0.08;
        shape.gustHi = 0.25;
        shape.riseLo = 3;
        shape.riseHi = 6;
        const std::vector<double> speed = windSpeed(1421, s.size(), shape);
        WindVoice soft;
        soft.lowHz = 200;
        soft.highHz = 700;
        soft.rumble = 0.1;
        soft.air = 0.25;
        addWind(s, 1422, speed, soft, 0.5);
        addFoliage(s, 1423, speed, 2500, 12000, 0.6);
        // The stream gets its own buffer so that the reverb reaches only the water; added straight
        // to `s`, it would smear the breeze as well.
        Stereo stream(s.size());
        Rng rng(1424);
        BubbleCloud water;
        water.rMin = 0.8;
        water.rMax = 6;
        water.level = 0.02;
        water.pan = 0.3;
        water.spread = 0.5;
        // The rate stays constant, unlike the wind's: the water runs on evenly through the gusts.
        addBubbles(stream, rng, water, 900, [](double) { return 900.0; });
        addNoiseBed(stream, 1425, StereoNoise::kPink, 200, 3000, 0.02, [](size_t) { return 1.0; });
        addReverb(stream, stream, kPass, 0.6);
        s.mix(stream);
    });
}

// A gale: strong gusts that howl round the rocks and buffet low.
Stereo gale(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.7;
        shape.wander = 0.15;
        shape.gustsPerMinute = 8;
        shape.gustLo = 0.25;
        shape.gustHi = 0.7;
        shape.riseLo = 1.2;
        shape.riseHi = 3;
        WindVoice howl;
        howl.lowHz = 200;
        howl.highHz = 900;
        howl.q = 0.7;
        howl.rumble = 0.8;
        howl.air = 0.35;
        howl.whistle = 0.5;
        howl.whistleLo = 400;
        howl.whistleHi = 1100;
        // Gusts here start from a base of 0.7 against 0.42 in pass(), so even the lulls of the
        // gale blow harder than that wind's resting level.
        addWind(s, 1431, windSpeed(1432, s.size(), shape), howl, 0.3);
    });
}

// Renders one animal call with the valley's answer. The call is drawn from the seeded generator
// before the buffer exists, because its length decides the buffer's: a 1.5 s call gives 3.7 s. The
// call starts at 0.05 s, which leaves 2.15 s after it for room and echoes, the last 1.2 s of them
// fading out.
Stereo echoedCall(Call (*species)(Rng&), uint64_t seed, const Place& place, const std::vector<Formant>& formants) {
    Rng rng(seed);
    const Call call = species(rng);
    return oneShotOf(callLength(call) + 2.2, 1.2, [&](Stereo& s) {
        Stereo dry(s.size());
        addCall(dry, 0.05, call, place, kPass, 0.15, formants);
        addEchoes(dry, dry, kValleyEchoes, 3500);
        s.mix(dry);
    });
}

// The unnamed argument of these one-shots goes unused: the table passes 0 as their length, and
// each recipe sets its own.
Stereo choughs(double) { return echoedCall(chough, 1441, {-0.5, 1.0}, {}); }
Stereo ravenCall(double) { return echoedCall(raven, 1451, {0.6, 1.0}, {{900, 6, 1.2}, {2500, -6, 1.0}}); }
Stereo marmot(double) { return echoedCall(marmotWhistle, 1461, {0.3, 1.0}, {}); }

// Cows grazing on the pasture below: their bells clonk as they move.
Stereo cowbells(double) {
    // The 1.5 s fade begins at 5.5 s, just where the loop below stops striking, so no bell is
    // struck inside the fade. Change the length, the fade and that limit together.
    return oneShotOf(7, 1.5, [](Stereo& s) {
        Rng rng(1471);
        const std::vector<double> ratios = {1.0, 1.48, 2.02, 2.76, 3.61};
        // Pitch and pan are drawn once per cow and kept for all her strikes, so each bell stays
        // recognisable in its place. The three share one generator, so an extra draw for one cow
        // changes everything drawn after it.
        for (int cow = 0; cow < 3; ++cow) {
            const double f0 = rng.range(480, 760), pan = rng.bi() * 0.7;
            for (double t = rng.range(0.05, 1.2); t < 5.5; t += rng.range(0.25, 0.9))
                addKnock(s, rng, samples(t), f0, ratios, rng.range(0.2, 0.35), rng.range(0.2, 0.5), {pan, 1.0}, 0.2);
        }
        // Echoes come before the reverb, so the reverb also softens the echoes. Nothing here has
        // to stay dry, so both work on `s` itself.
        addEchoes(s, s, kValleyEchoes, 2500);
        addReverb(s, s, kPass, 0.4);
    });
}

// Stones breaking loose up the slope and clattering down.
Stereo rockfall(double) {
    // Forty stones share one running time `t`; `gap` is the basic pause between them and grows as
    // the slide thins out.
    return oneShotOf(6, 1.5, [](Stereo& s) {
        Rng rng(1481);
        double t = 0.1, gap = 0.05;
        for (int k = 0; k < 40; ++k) {
            // Stones shrink on average as the fall goes on: the factor drops from 1.0 at k = 0 to
            // 0.298 at k = 39, so it stays positive. It would reach zero near k = 56, which limits
            // how far the count can be raised.
            const double size = rng.range(0.3, 1.0) * (1.0 - 0.018 * k);
            // The fall crosses the stereo field, from -0.6 for the first stone to 0.57 for the
            // last, with a little scatter.
            const Place place{-0.6 + 0.03 * k + rng.bi() * 0.15, 1.0};
            // Smaller stones sound higher: size 1.0 scales the drawn pitch by 0.8, size 0.3 by
            // 1.15.
            addKnock(s, rng, samples(t), rng.logRange(900, 3200) * (1.3 - 0.5 * size), {1.0, 1.73, 2.9, 4.4},
                     rng.range(0.004, 0.015), size, place, 0.7);
            // The first eight stones also get a low thud at the same moment, for the weight of the
            // initial break.
            if (k < 8) addKnock(s, rng, samples(t), rng.range(90, 160), {1.0, 2.1}, 0.04, size * 0.8, place, 0);
            t += gap * rng.range(0.4, 1.8);
            // Six percent more per stone doubles the pause in about 12 stones, from 0.05 s to 0.1
            // s.
            gap *= 1.06;
        }
        addEchoes(s, s, kValleyEchoes, 2500);
        addReverb(s, s, kPass, 0.3);
    });
}

}  // namespace

// Loops give their exact length, which the renderer must meet, while one-shots give 0. The four
// loops differ in length, so when repeated side by side they keep shifting against each other.
AmbienceDef windAmbience() {
    return {"Mountain Wind",
            "wind",
            {"Wind over a high pass.", "Calm: a breeze and the stream far below. Busy: a gale howling round the rocks.",
             "Choughs and a raven, a marmot's whistle, cowbells from the pasture, falling stones."},
            {{"wind_pass.ogg", true, 0, false, 57.11, -1.6, pass},
             {"wind_scree.ogg", false, 0, false, 50.33, -6.5, scree},
             {"wind_breeze.ogg", false, 1, false, 46.21, -4.0, breeze},
             {"wind_gale.ogg", true, 2, false, 53.89, 1.0, gale},
             {"choughs.ogg", false, 0, true, 0, -5.0, choughs},
             {"raven.ogg", false, 0, true, 0, -6.0, ravenCall},
             {"marmot.ogg", false, 0, true, 0, -6.0, marmot},
             {"cowbells.ogg", false, 1, true, 0, -8.0, cowbells},
             {"rockfall.ogg", true, 2, true, 0, -4.0, rockfall}}};
}

}  // namespace qdemo
