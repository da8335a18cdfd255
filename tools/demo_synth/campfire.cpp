// SPDX-License-Identifier: GPL-3.0-or-later
// Campfire: a wood fire at night.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// A clearing in a pine wood at night.
const Room kClearing{1.0, 3500, 1.4, 0.02};

// The flames: a low roar that flickers and laps, a soft hiss, a few
// crackles.
Stereo roar(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        addFlameRoar(s, 1501, 0.7, 0.45);
        addNoiseBed(s, 1502, StereoNoise::kWhite, 2800, 18500, 0.05, wandering(1503, 0.4, 1.0, 0.5, 2.5));
        Rng rng(1504);
        Stereo cr(s.size());
        addCrackles(cr, rng, 5, [](double) { return 4.0; }, 0.25, 0.3, 1.6);
        addReverb(cr, cr, kClearing, 0.2);
        s.mix(cr);
    });
}

// The wood crackling: cracks of every size as moisture bursts from the
// grain, busier in some moments than others.
Stereo crackle(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1511);
        const auto busy = contour(1512, 0.0, 1.0, 0.4, 2.5, s.size());
        addCrackles(s, rng, 34, [&busy](double t) { return 3 + 30 * std::pow(busy(t), 3.0); }, 0.7, 0.35, 1.3);
        addReverb(s, s, kClearing, 0.2);
    });
}

// Calm: the fire burnt down to embers ticking as they cool, a soft hush,
// crickets in the dark round the clearing.
Stereo embers(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        addNoiseBed(s, 1521, StereoNoise::kPink, 60, 700, 0.35, wandering(1522, 0.6, 1.0, 1, 4));
        Rng rng(1523);
        Stereo dry(s.size());
        addCrackles(dry, rng, 4, [](double) { return 3.0; }, 0.15, 0.25, 2.2);
        for (int k = 0; k < 2; ++k) {
            InsectSong tree;
            tree.carrier = rng.range(2800, 3100);
            tree.pulseRate = rng.range(44, 50);
            tree.chirpEvery = 0;
            tree.trillOn = rng.range(6, 12);
            tree.trillOff = rng.range(1, 3);
            tree.level = 0.006;
            addInsect(dry, rng, tree, {k ? 0.7 : -0.75, 1.0});
        }
        addReverb(dry, dry, kClearing, 0.4);
        s.mix(dry);
    });
}

// Fresh logs on: the fire blazes, roaring and crackling hard, wet bark
// sizzling with steam.
Stereo blaze(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        addFlameRoar(s, 1531, 1.0, 0.55);
        Rng rng(1532);
        Stereo cr(s.size());
        addCrackles(cr, rng, 45, [](double) { return 38.0; }, 0.6, 0.4, 1.25);
        // Steam: narrow hisses that swell and fade over seconds.
        for (double t = rng.range(0, 3); t < double(s.size()) / kRate; t += rng.range(2, 6)) {
            const double len = rng.range(0.8, 3.0), f = rng.range(3500, 8000);
            Biquad band;
            band.bandpass(f, 3.0);
            const size_t a = samples(t), n = samples(len);
            double gl, gr;
            panGains(rng.bi() * 0.3, gl, gr);
            for (size_t i = 0; i < n && a + i < cr.size(); ++i) {
                const double x = double(i) / double(n), env = std::sin(kPi * x) * std::sin(kPi * x);
                const double v = 0.08 * env * band.process(rng.bi());
                cr.l[a + i] += float(v * gl);
                cr.r[a + i] += float(v * gr);
            }
        }
        addReverb(cr, cr, kClearing, 0.2);
        s.mix(cr);
    });
}

// A burnt log gives way: it knocks against the others, sparks crackle up.
Stereo logSettles(double) {
    return oneShotOf(3.5, 1.0, [](Stereo& s) {
        Rng rng(1541);
        const double times[] = {0.05, 0.22, 0.31};
        for (double t : times)
            addKnock(s, rng, samples(t), rng.range(180, 260), {1.0, 2.4, 3.9, 5.6}, 0.025, rng.range(0.5, 1.0), {0.1, 1.0}, 0.6);
        Stereo sparks(s.size());
        addCrackles(sparks, rng, 120, [](double t) { return t < 0.25 ? 0.0 : 110 * std::exp(-(t - 0.25) / 0.5); }, 0.6, 0.4, 1.4);
        s.mix(sparks);
        addReverb(s, s, kClearing, 0.25);
    });
}

// A pocket of sap bursts: one loud pop, then a short hiss of steam.
Stereo sapPop(double) {
    return oneShotOf(2.5, 0.8, [](Stereo& s) {
        Rng rng(1551);
        addBurst(s, rng, samples(0.05), 0.004, 1400, 1.0, 1.0, {-0.1, 1.0});
        addKnock(s, rng, samples(0.05), 95, {1.0, 2.3}, 0.03, 0.5, {-0.1, 1.0}, 0);
        Biquad band;
        band.bandpass(5200, 2.5);
        for (size_t i = 0; i < samples(1.4); ++i) {
            const double x = double(i) / double(samples(1.4));
            const double v = 0.12 * std::sin(kPi * std::sqrt(x)) * (1 - x) * band.process(rng.bi());
            s.add(samples(0.08) + i, v, v * 0.8);
        }
        addReverb(s, s, kClearing, 0.25);
    });
}

// Something steps on a dry twig in the dark beyond the firelight.
Stereo twig(double) {
    return oneShotOf(2.5, 1.0, [](Stereo& s) {
        Rng rng(1561);
        addKnock(s, rng, samples(0.05), 1900, {1.0, 2.7, 4.3}, 0.004, 0.8, {0.7, 1.0}, 0.9);
        addKnock(s, rng, samples(0.072), 1500, {1.0, 2.9}, 0.003, 0.5, {0.7, 1.0}, 0.9);
        addKnock(s, rng, samples(0.5), 1300, {1.0, 2.6}, 0.003, 0.25, {0.72, 1.0}, 0.6);
        addReverb(s, s, kClearing, 0.6);
    });
}

Stereo owlFar(double) {
    Rng rng(1571);
    const Call call = tawnyOwl(rng);
    return oneShotOf(callLength(call) + 1.6, 1.1, [&](Stereo& s) {
        addCall(s, 0.05, call, {0.6, 1.0}, kClearing, 0.9, {{3000, -10, 0.7}});
    });
}

// A gust of sparks roaring up from the embers.
Stereo sparkBurst(double) {
    return oneShotOf(3, 1.0, [](Stereo& s) {
        Rng rng(1581);
        addCrackles(s, rng, 220, [](double t) { return t < 0.05 ? 0.0 : 200 * std::exp(-(t - 0.05) / 0.6); }, 0.5, 0.5, 1.5);
        addNoiseBed(s, 1582, StereoNoise::kPink, 80, 900, 0.4,
                    [](size_t i) { const double t = double(i) / kRate; return t < 0.05 ? 0.0 : std::exp(-(t - 0.05) / 0.8) * std::min(1.0, (t - 0.05) / 0.15); });
        addReverb(s, s, kClearing, 0.2);
    });
}

}  // namespace

AmbienceDef campfireAmbience() {
    return {"Campfire",
            "campfire",
            {"A wood fire at night.", "Calm: embers and crickets. Busy: fresh logs blazing.",
             "Logs settle, sap pops, a twig snaps in the dark, sparks fly; far off an owl."},
            {{"fire_roar.ogg", true, 0, false, 51.77, -0.4, roar},
             {"fire_crackle.ogg", true, 0, false, 55.43, -15.0, crackle},
             {"embers.ogg", true, 1, false, 47.09, -4.0, embers},
             {"fire_blaze.ogg", true, 2, false, 49.37, 1.5, blaze},
             {"log_settles.ogg", true, 0, true, 0, -4.0, logSettles},
             {"sap_pop.ogg", true, 0, true, 0, -6.0, sapPop},
             {"twig_snap.ogg", false, 0, true, 0, -10.0, twig},
             {"owl_far.ogg", false, 1, true, 0, -10.0, owlFar},
             {"sparks.ogg", true, 2, true, 0, -5.0, sparkBurst}}};
}

}  // namespace qdemo
