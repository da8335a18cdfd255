// SPDX-License-Identifier: GPL-3.0-or-later
// Thunderstorm: a summer storm heard from a porch.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// A garden between houses: the walls throw the rain back a little.
const Room kGarden{0.9, 4000, 1.1, 0.01};

// Rain swelling and easing in sheets over seconds.
std::vector<double> sheets(uint64_t seed, size_t length, double base) {
    GustShape shape;
    shape.base = base;
    shape.wander = 0.12;
    shape.gustsPerMinute = 6;
    shape.gustLo = 0.15;
    shape.gustHi = 0.4;
    return windSpeed(seed, length, shape);
}

// Heavy rain on the roof tiles, the garden and the porch steps.
Stereo rain(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        const std::vector<double> rate = sheets(1701, s.size(), 0.7);
        addRainHiss(s, 1702, 0.45, [&rate](size_t i) { return rate[i]; });
        Rng rng(1703);
        Stereo drops(s.size());
        addRain(drops, rng, kTile, 1500, [&rate](double t) { return 1200 * valueAt(rate, t); }, 0.2, 1.0);
        addRain(drops, rng, kGround, 600, [&rate](double t) { return 450 * valueAt(rate, t); }, 0.25, 1.0);
        addRain(drops, rng, kLeaf, 600, [&rate](double t) { return 450 * valueAt(rate, t); }, 0.2, 1.0);
        addReverb(drops, drops, kGarden, 0.25);
        s.mix(drops);
    });
}

// Gusts tearing at the trees of the garden: a roar of leaves that rises and
// falls over seconds, the wind's own rush under it.
Stereo gusts(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape shape;
        shape.base = 0.3;
        shape.wander = 0.1;
        shape.gustsPerMinute = 7;
        shape.gustLo = 0.3;
        shape.gustHi = 0.8;
        shape.riseLo = 1.5;
        shape.riseHi = 3.5;
        shape.fallLo = 3;
        shape.fallHi = 7;
        const std::vector<double> speed = windSpeed(1711, s.size(), shape);
        addFoliage(s, 1712, speed, 350, 18000, 0.6);
        WindVoice voice;
        voice.lowHz = 180;
        voice.highHz = 800;
        voice.rumble = 0.4;
        voice.air = 0.2;
        addWind(s, 1713, speed, voice, 0.15);
    });
}

// Calm: the rain easing off; water running in the gutter and gurgling
// down the pipe, drops pinging on the metal sill.
Stereo gutter(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1721);
        Stereo dry(s.size());
        BubbleCloud pipe;
        pipe.rMin = 1.0;
        pipe.rMax = 8;
        pipe.beta = 1.6;
        pipe.level = 0.22;
        pipe.pan = -0.55;
        pipe.spread = 0.15;
        const auto flow = contour(1722, 0.1, 1.0, 0.2, 1.5, s.size());
        addBubbles(dry, rng, pipe, 160, [&flow](double t) { return 160 * flow(t); });
        // The pipe's own air column colours the gurgle.
        Biquad colourL, colourR;
        colourL.peak(420, 2.0, 8);
        colourR.peak(420, 2.0, 8);
        for (size_t i = 0; i < dry.size(); ++i) {
            dry.l[i] = float(colourL.process(dry.l[i]));
            dry.r[i] = float(colourR.process(dry.r[i]));
        }
        scatter(rng, s.size(), 1.8, [&](size_t at) {
            addDrop(dry, rng, at, rng.range(0.3, 1.0), kMetal, rng.range(0.1, 0.25), {0.5 + rng.bi() * 0.1, 1.0});
        });
        addRain(dry, rng, kLeaf, 160, [](double) { return 150.0; }, 0.06, 1.0);
        addReverb(dry, dry, kGarden, 0.3);
        s.mix(dry);
        addRainHiss(s, 1723, 0.1, wandering(1724, 0.6, 1.0, 4, 10));
    });
}

// A cloudburst: rain in torrents, and hail hammering on the roof.
Stereo cloudburst(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        const std::vector<double> rate = sheets(1731, s.size(), 0.85);
        addRainHiss(s, 1732, 0.8, [&rate](size_t i) { return rate[i]; });
        addNoiseBed(s, 1733, StereoNoise::kBrown, 35, 400, 0.55, [&rate](size_t i) { return rate[i]; });
        Rng rng(1734);
        Stereo drops(s.size());
        addRain(drops, rng, kTile, 3500, [&rate](double t) { return 2800 * valueAt(rate, t); }, 0.2, 1.0);
        // Hailstones: hard ticks of ice on tile, some bouncing once.
        scatterVarying(rng, s.size(), 90, [&rate](double t) { return 70 * valueAt(rate, t); }, [&](size_t at) {
            const Place place{rng.bi(), 1.0};
            const double size = rng.range(0.3, 1.0), f = rng.range(2500, 5500);
            addKnock(drops, rng, at, f, {1.0, 2.3, 3.7}, 0.0012, 0.25 * size, place, 0.8);
            if (rng.chance(0.5))
                addKnock(drops, rng, at + samples(rng.range(0.04, 0.12)), f * 1.1, {1.0, 2.3}, 0.001, 0.1 * size, place, 0.6);
        });
        addReverb(drops, drops, kGarden, 0.25);
        s.mix(drops);
    });
}

Stereo strike(uint64_t seed, const Lightning& l, double pan, double seconds) {
    return oneShotOf(seconds, 3.5, [&](Stereo& s) { addThunder(s, seed, samples(0.05), l, pan); });
}

Stereo roll(double) { return strike(1741, {3500, 8000, 2200, 0.7, 0, 1}, -0.3, 12); }
Stereo distant(double) { return strike(1751, {8000, 7000, 1800, 0.6, 0, 1}, 0.5, 11); }
Stereo peal(double) {
    return oneShotOf(12, 3.5, [](Stereo& s) {
        addThunder(s, 1761, samples(0.05), {2500, 5000, 1600, 0.65, 0.15, 1}, 0.1);
        addThunder(s, 1762, samples(1.7), {2800, 6000, 1600, 0.65, 0, 0.8}, -0.2);
    });
}
Stereo crack(double) { return strike(1771, {700, 6000, 2000, 0.55, 0.8, 1}, 0.2, 12); }
Stereo rumble(double) { return strike(1781, {11000, 9000, 2000, 0.7, 0, 1}, -0.6, 12); }

}  // namespace

AmbienceDef stormAmbience() {
    return {"Thunderstorm",
            "storm",
            {"A summer thunderstorm heard from a porch.", "Calm: the rain eases, the gutter gurgles. Busy: a cloudburst with hail.",
             "Thunder rolls near and far; now and then a strike close by."},
            {{"storm_rain.ogg", true, 0, false, 54.67, -1.3, rain},
             {"storm_gusts.ogg", false, 0, false, 59.21, -7.0, gusts},
             {"storm_gutter.ogg", false, 1, false, 47.63, -3.0, gutter},
             {"storm_cloudburst.ogg", true, 2, false, 50.83, 2.0, cloudburst},
             {"thunder_roll.ogg", true, 0, true, 0, -3.0, roll},
             {"thunder_distant.ogg", true, 0, true, 0, -5.0, distant},
             {"thunder_peal.ogg", true, 0, true, 0, -3.0, peal},
             {"thunder_rumble.ogg", false, 1, true, 0, -6.0, rumble},
             {"thunder_crack.ogg", true, 2, true, 0, 1.0, crack}}};
}

}  // namespace qdemo
