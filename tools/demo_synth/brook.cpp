// SPDX-License-Identifier: GPL-3.0-or-later
// Forest Brook: a brook over stones in a spruce forest.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// A spruce forest: a soft, dense echo that dulls quickly.
const Room kSpruce{1.3, 3500, 1.5, 0.015};

// The brook: bubbles in the water at three stones across the stream, each
// burbling at its own pace, over the hiss of the current.
Stereo flow(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1601);
        Stereo water(s.size());
        const double pans[] = {-0.6, 0.0, 0.55};
        for (int k = 0; k < 3; ++k) {
            BubbleCloud spot;
            spot.rMin = 0.6;
            spot.rMax = 7;
            spot.beta = 2.2;
            spot.level = 0.18;
            spot.pan = pans[k];
            spot.spread = 0.25;
            // Each burbles at its own pace, as water tumbles over its stone.
            const auto rate = contour(1602 + uint64_t(k), 0.15, 1.0, 0.15, 0.8, s.size());
            addBubbles(water, rng, spot, 260, [&rate](double t) { return 260 * rate(t); });
        }
        addNoiseBed(water, 1605, StereoNoise::kPink, 250, 16000, 0.05, wandering(1606, 0.7, 1.0, 1, 3));
        addNoiseBed(water, 1607, StereoNoise::kBrown, 40, 300, 0.15, wandering(1608, 0.6, 1.0, 0.3, 1.2));
        addReverb(water, water, kSpruce, 0.25);
        s.mix(water);
    });
}

// A little cascade to the right: small bubbles by the thousand and
// droplets falling back; the spruce tops stir above.
Stereo riffle(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1611);
        Stereo water(s.size());
        BubbleCloud fall;
        fall.rMin = 0.4;
        fall.rMax = 3.5;
        fall.beta = 2.0;
        fall.level = 0.1;
        fall.pan = 0.65;
        fall.spread = 0.2;
        const auto rate = contour(1612, 0.5, 1.0, 0.1, 0.5, s.size());
        addBubbles(water, rng, fall, 700, [&rate](double t) { return 700 * rate(t); });
        addRain(water, rng, kPuddle, 40, [](double) { return 35.0; }, 0.15, 0.2);
        for (size_t i = 0; i < water.size(); ++i) {  // keep the droplets to the right
            water.r[i] += water.l[i] * 0.3f;
            water.l[i] *= 0.7f;
        }
        addNoiseBed(water, 1613, StereoNoise::kWhite, 1500, 16000, 0.03, [](size_t) { return 1.0; });
        addReverb(water, water, kSpruce, 0.3);
        s.mix(water);
        GustShape air;
        air.base = 0.3;
        air.gustsPerMinute = 3;
        air.gustLo = 0.1;
        air.gustHi = 0.3;
        addFoliage(s, 1614, windSpeed(1615, s.size(), air), 1800, 11000, 0.25);
    });
}

// Calm: a still pool below the run, now and then a deep bloop of a large
// bubble, a thin trickle feeding it.
Stereo pool(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1621);
        Stereo water(s.size());
        BubbleCloud deep;
        deep.rMin = 2.5;
        deep.rMax = 9;
        deep.beta = 1.5;
        deep.level = 0.35;
        deep.riseLo = 0.1;
        deep.riseHi = 0.3;
        deep.pan = -0.2;
        deep.spread = 0.5;
        addBubbles(water, rng, deep, 6, [](double) { return 5.0; });
        BubbleCloud trickle;
        trickle.rMin = 0.5;
        trickle.rMax = 2.5;
        trickle.level = 0.08;
        trickle.pan = 0.4;
        trickle.spread = 0.15;
        const auto rate = contour(1622, 0.0, 1.0, 0.2, 1.0, s.size());
        addBubbles(water, rng, trickle, 90, [&rate](double t) { return 90 * rate(t); });
        addNoiseBed(water, 1623, StereoNoise::kPink, 300, 9000, 0.01, [](size_t) { return 1.0; });
        addReverb(water, water, kSpruce, 0.4);
        s.mix(water);
    });
}

// After rain: the brook in spate, rushing and roaring over the stones.
Stereo rapids(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1631);
        Stereo water(s.size());
        BubbleCloud white;
        white.rMin = 0.5;
        white.rMax = 8;
        white.beta = 2.0;
        white.level = 0.15;
        white.spread = 1.0;
        const auto rate = contour(1632, 0.6, 1.0, 0.1, 0.6, s.size());
        addBubbles(water, rng, white, 2200, [&rate](double t) { return 2200 * rate(t); });
        addNoiseBed(water, 1633, StereoNoise::kPink, 150, 16000, 0.3, wandering(1634, 0.75, 1.0, 0.5, 2));
        addNoiseBed(water, 1635, StereoNoise::kBrown, 30, 250, 0.5, wandering(1636, 0.7, 1.0, 0.3, 1.5));
        addReverb(water, water, kSpruce, 0.25);
        s.mix(water);
    });
}

Stereo song(Call (*species)(Rng&), uint64_t seed, const Place& place, double wet, int phrases) {
    Rng rng(seed);
    Call call = species(rng);
    for (int p = 1; p < phrases; ++p) {
        const double offset = callLength(call) + rng.range(1.0, 2.5);
        for (Syllable s : species(rng)) {
            s.start += offset;
            call.push_back(s);
        }
    }
    return oneShotOf(callLength(call) + 1.2, 0.8, [&](Stereo& s) { addCall(s, 0.05, call, place, kSpruce, wet); });
}

Stereo chaffinchSong(double) { return song(chaffinch, 1641, {-0.4, 1.0}, 0.35, 2); }
Stereo robinSong(double) { return song(robin, 1651, {0.5, 1.0}, 0.4, 2); }
Stereo greatTitSong(double) { return song(greatTit, 1661, {-0.65, 1.0}, 0.45, 1); }
Stereo wrenSong(double) { return song(wren, 1671, {0.2, 1.0}, 0.3, 1); }

// A great spotted woodpecker drumming on a dead branch: a roll of blows,
// fast and fading, ringing the wood.
Stereo woodpecker(double) {
    return oneShotOf(3.2, 1.0, [](Stereo& s) {
        Rng rng(1681);
        const double rolls[] = {0.05, 1.6};
        for (double start : rolls) {
            double t = start;
            for (int k = 0; k < 15; ++k) {
                const double amp = 1.0 - 0.045 * k;
                addKnock(s, rng, samples(t), 820, {1.0, 1.9, 3.1, 4.6}, 0.012, amp, {0.45, 1.0}, 0.4);
                t += 1.0 / (17 + 0.4 * k);
            }
        }
        addReverb(s, s, kSpruce, 0.5);
    });
}

}  // namespace

AmbienceDef brookAmbience() {
    return {"Forest Brook",
            "brook",
            {"A brook over stones in a spruce forest.", "Calm: a still pool. Busy: the brook in spate after rain.",
             "A chaffinch, a robin, a great tit, a wren, a woodpecker drumming."},
            {{"brook_flow.ogg", true, 0, false, 56.29, -1.5, flow},
             {"brook_riffle.ogg", false, 0, false, 48.71, -7.0, riffle},
             {"brook_pool.ogg", false, 1, false, 46.57, -5.0, pool},
             {"brook_rapids.ogg", true, 2, false, 52.61, 1.5, rapids},
             {"chaffinch.ogg", false, 0, true, 0, -5.0, chaffinchSong},
             {"robin.ogg", false, 0, true, 0, -6.0, robinSong},
             {"great_tit.ogg", false, 0, true, 0, -6.0, greatTitSong},
             {"wren.ogg", false, 1, true, 0, -5.0, wrenSong},
             {"woodpecker.wav", false, 2, true, 0, -6.0, woodpecker}}};
}

}  // namespace qdemo
