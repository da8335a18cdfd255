// SPDX-License-Identifier: GPL-3.0-or-later
// Night Meadow: a summer night in the grass.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// Open grass with a hedge and a wood at its edge: little echo, dull.
const Room kMeadow{0.8, 3000, 1.6, 0.03};

// The night air: a breeze that comes and goes through the grass.
Stereo air(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        GustShape breeze;
        breeze.base = 0.28;
        breeze.wander = 0.1;
        breeze.gustsPerMinute = 3;
        breeze.gustLo = 0.1;
        breeze.gustHi = 0.35;
        breeze.riseLo = 2.5;
        breeze.riseHi = 5;
        breeze.fallLo = 3;
        breeze.fallHi = 8;
        // One speed curve drives both the rustle and the wind voice, so a gust swells in both at
        // once. It is made s.size() samples long because addFoliage and addWind read it sample by
        // sample and wrap round at its end.
        const std::vector<double> speed = windSpeed(1301, s.size(), breeze);
        addFoliage(s, 1302, speed, 1400, 18500, 0.8);
        WindVoice soft;
        soft.lowHz = 120;
        soft.highHz = 500;
        soft.body = 0.6;
        soft.rumble = 0.1;
        soft.air = 0.1;
        addWind(s, 1303, speed, soft, 0.25);
    });
}

// Field crickets in the grass all round, each chirping at its own rate, and
// tree crickets trilling from the hedge.
Stereo crickets(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        // All the voices draw from this one generator in turn, so the order of the draws is part
        // of the sound. An added, removed or moved draw changes every value taken after it, in
        // later insects too.
        Rng rng(1311);
        Stereo dry(s.size());
        for (int k = 0; k < 6; ++k) {
            InsectSong field;
            field.carrier = rng.range(4300, 5000);
            field.pulseRate = rng.range(27, 34);
            field.pulses = 3 + rng.below(2);
            field.chirpEvery = rng.range(0.32, 0.6);
            // The first cricket is made 1.6 times as loud, 0.128 to 0.48 instead of 0.08 to 0.3,
            // so that one stands out from the field.
            field.level = rng.range(0.08, 0.3) * (k == 0 ? 1.6 : 1.0);
            addInsect(dry, rng, field, {rng.bi() * 0.9, 1.0});
        }
        for (int k = 0; k < 3; ++k) {
            InsectSong tree;
            tree.carrier = rng.range(2700, 3100);
            tree.pulseRate = rng.range(42, 52);
            tree.pulseDuty = 0.5;
            // Zero selects the trill branch of addInsect, where pulses run on without chirps. The
            // trillOn and trillOff values below then set the length of the singing and of the
            // pauses, and the pulses and jitter fields are not read.
            tree.chirpEvery = 0;
            tree.trillOn = rng.range(5, 11);
            tree.trillOff = rng.range(1, 3);
            tree.level = rng.range(0.04, 0.08);
            addInsect(dry, rng, tree, {rng.bi() * 0.8, 1.0});
        }
        // Input and output may be the same buffer: addReverb works from its own copy and adds to
        // what is there, so the direct sound stays in dry beside the echo.
        addReverb(dry, dry, kMeadow, 0.3);
        s.mix(dry);
    });
}

// The still of the small hours: two great green bush-crickets sizzling in
// bouts from the hedge, and the far pond.
Stereo bushCrickets(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1321);
        Stereo dry(s.size());
        for (int k = 0; k < 2; ++k) {
            InsectSong bush;
            bush.carrier = rng.range(9500, 11500);
            bush.pulseRate = rng.range(24, 30);
            // At 24 to 30 pulses a second this gives pulses of about 12 to 15 ms. The second ends
            // some 56 ms into the chirp at the latest, well before the next chirp is due after 90
            // ms or so.
            bush.pulseDuty = 0.35;
            bush.pulses = 2;
            bush.chirpEvery = rng.range(0.09, 0.11);
            bush.jitter = 0.02;
            bush.level = rng.range(0.08, 0.12);
            bush.noise = 0.6;
            // Bouts of song with pauses: one trill of chirps at a time.
            Stereo one(s.size());
            addInsect(one, rng, bush, {k ? 0.6 : -0.5, 1.0});
            // The walk reaches below zero and is clamped, so its negative stretches become the
            // silent pauses. It must advance once per sample, and each insect needs its own
            // buffer, or one walk would gate both songs.
            auto bout = std::make_shared<Wander>(1322 + uint64_t(k), -0.6, 1.0, 3, 9);
            for (size_t i = 0; i < s.size(); ++i) {
                const double g = std::clamp(bout->next(), 0.0, 1.0);
                dry.l[i] += one.l[i] * float(g);
                dry.r[i] += one.r[i] * float(g);
            }
        }
        // A chorus of frogs too far away to hear one by one.
        for (int k = 0; k < 12; ++k) {
            FrogCall frog;
            frog.pulseRate = rng.range(140, 200);
            frog.formant1 = rng.range(900, 1200);
            frog.formant2 = rng.range(1900, 2400);
            frog.level = 0.012;
            frog.notes = 6 + rng.below(10);
            frog.noteEvery = rng.range(0.15, 0.22);
            for (double t = rng.range(0, 4); t < double(s.size()) / kRate; t += rng.range(3, 9))
                addFrog(dry, samples(t), frog, {-0.2 + rng.bi() * 0.3, 1.0});
        }
        addReverb(dry, dry, kMeadow, 0.5);
        s.mix(dry);
        // This bed is added to s after the mix, so it gets no reverb. Its level is a constant 1,
        // which leaves the loudness to the gain of 0.01.
        addNoiseBed(s, 1323, StereoNoise::kPink, 2000, 18500, 0.01, [](size_t) { return 1.0; });
    });
}

// The pond close by: tree frogs calling in bouts, answering each other, and
// a few deeper pool frogs.
Stereo frogs(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        Rng rng(1331);
        Stereo dry(s.size());
        for (int k = 0; k < 9; ++k) {
            FrogCall frog;
            frog.pulseRate = rng.range(150, 210);
            frog.formant1 = rng.range(950, 1250);
            frog.formant2 = rng.range(2000, 2500);
            frog.noteDur = rng.range(0.05, 0.08);
            frog.noteEvery = rng.range(0.13, 0.2);
            frog.notes = 8 + rng.below(14);
            frog.level = rng.range(0.04, 0.12);
            // The place is drawn once, outside the time loop, so that a frog calls from the same
            // spot each time. The far chorus in bushCrickets draws a new place for every call
            // instead.
            const Place place{rng.bi() * 0.85, 1.0};
            for (double t = rng.range(0, 3); t < double(s.size()) / kRate; t += rng.range(2.5, 8))
                addFrog(dry, samples(t), frog, place);
        }
        for (int k = 0; k < 3; ++k) {
            FrogCall pool;
            pool.pulseRate = rng.range(70, 95);
            pool.formant1 = rng.range(600, 750);
            pool.formant2 = rng.range(1300, 1600);
            pool.noteDur = rng.range(0.25, 0.4);
            pool.noteEvery = rng.range(0.5, 0.7);
            pool.notes = 2 + rng.below(3);
            pool.level = rng.range(0.05, 0.09);
            const Place place{rng.bi() * 0.7, 1.0};
            for (double t = rng.range(0, 6); t < double(s.size()) / kRate; t += rng.range(6, 14))
                addFrog(dry, samples(t), pool, place);
        }
        addReverb(dry, dry, kMeadow, 0.35);
        s.mix(dry);
    });
}

Stereo owl(double) {
    Rng rng(1341);
    // The call is built first because its length decides the length of the buffer. The extra 1.5 s
    // hold the 0.05 s lead-in and the dying echo. The unnamed parameter keeps the signature the
    // same as that of the loops, so one table can hold both kinds.
    const Call call = tawnyOwl(rng);
    return oneShotOf(callLength(call) + 1.5, 1.0, [&](Stereo& s) { addCall(s, 0.05, call, {-0.45, 1.0}, kMeadow, 0.6); });
}

Stereo kewick(double) {
    Rng rng(1351);
    const Call call = tawnyKewick(rng);
    return oneShotOf(callLength(call) + 1.3, 0.9,
                     [&](Stereo& s) { addCall(s, 0.05, call, {0.55, 1.0}, kMeadow, 0.5, {{1500, 5, 1.5}}); });
}

Stereo churr(double) {
    Rng rng(1361);
    const Call call = nightjar(rng);
    return oneShotOf(callLength(call) + 1.3, 0.9, [&](Stereo& s) { addCall(s, 0.05, call, {0.2, 1.0}, kMeadow, 0.55); });
}

Stereo fox(double) {
    Rng rng(1371);
    const Call call = foxBark(rng);
    return oneShotOf(callLength(call) + 1.6, 1.1, [&](Stereo& s) {
        // The bark gets a room of its own instead of kMeadow, along with a higher last gain than
        // the other calls here.
        addCall(s, 0.05, call, {-0.7, 1.0}, {1.4, 2200, 1.8, 0.05}, 0.8, {{1100, 6, 1.2}, {3000, -8, 0.8}});
    });
}

// One tree frog close by, calling a long bout.
Stereo frogBout(double) {
    // The last of the 22 notes starts at 0.05 + 21 * 0.15 = 3.2 s and has rung out by 3.29 s,
    // which leaves about 0.7 s of the 4 for the reverb. More or slower notes need a longer buffer.
    return oneShotOf(4, 0.5, [](Stereo& s) {
        FrogCall frog;
        frog.pulseRate = 185;
        frog.formant1 = 1100;
        frog.formant2 = 2300;
        frog.noteDur = 0.07;
        frog.noteEvery = 0.15;
        frog.notes = 22;
        frog.level = 0.3;
        addFrog(s, samples(0.05), frog, {0.25, 1.0});
        addReverb(s, s, kMeadow, 0.25);
    });
}

}  // namespace

AmbienceDef meadowAmbience() {
    // The entries are filled by position, so their order must match the struct. Those with length
    // 0 use generators that ignore the argument and size themselves. The loops have unequal
    // lengths, so beds started together do not all come round together.
    return {"Night Meadow",
            "meadow",
            {"A summer night in the grass.", "Calm: the small hours, bush-crickets and a far pond. Busy: the frogs close by.",
             "A tawny owl and his mate, a nightjar churring, a fox barking, a tree frog."},
            {{"meadow_air.ogg", true, 0, false, 54.31, -7.0, air},
             {"crickets.ogg", false, 0, false, 47.93, -1.0, crickets},
             {"bush_crickets.ogg", false, 1, false, 49.67, -4.0, bushCrickets},
             {"frogs_pond.ogg", false, 2, false, 51.29, -1.5, frogs},
             {"tawny_owl.ogg", false, 0, true, 0, -5.0, owl},
             {"owl_kewick.ogg", false, 0, true, 0, -7.0, kewick},
             {"nightjar.ogg", false, 0, true, 0, -6.0, churr},
             {"fox_bark.ogg", false, 1, true, 0, -8.0, fox},
             {"tree_frog.ogg", true, 2, true, 0, -3.0, frogBout}}};
}

}  // namespace qdemo
