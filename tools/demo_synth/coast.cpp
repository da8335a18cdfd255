// SPDX-License-Identifier: GPL-3.0-or-later
// Coast: waves on a shingle beach.
#include "creatures.h"
#include "sounds.h"

namespace qdemo {

namespace {

// Open shore: a far cliff gives a faint, dull echo.
const Room kShore{1.6, 2500, 2.2, 0.04};

// The waves that break right here: each swells for two seconds, breaks
// along the beach and drains back hissing.
SurfShape nearWaves() {
    SurfShape w;
    w.periodLo = 8;
    w.periodHi = 13;
    w.rise = 2.2;
    w.wash = 3.2;
    w.floor = 0.22;
    w.width = 0.55;
    return w;
}

Stereo waves(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        addSurf(s, 1201, nearWaves(), 0.5);
        addReverb(s, s, kShore, 0.15);
    });
}

// The sea along the coast: many smaller breakers further off, their
// swells overlapping into a roar that rises and falls.
Stereo distantSea(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        SurfShape far;
        far.periodLo = 2.5;
        far.periodHi = 5.5;
        far.size = 0.45;
        far.rise = 2.5;
        far.wash = 2.5;
        far.floor = 0.7;
        far.width = 1.0;
        far.low = 1.2;
        far.mid = 0.6;
        far.hiss = 0.35;
        far.fizz = 0.1;
        addSurf(s, 1211, far, 0.4);
        addReverb(s, s, kShore, 0.25);
    });
}

// Calm: small waves, and the shingle they drag back rattling down the beach.
Stereo shingle(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        SurfShape small = nearWaves();
        small.periodLo = 6;
        small.periodHi = 9.5;
        small.size = 0.55;
        small.rise = 1.6;
        small.wash = 2.2;
        small.low = 0.5;
        small.floor = 0.12;
        addSurf(s, 1221, small, 0.35);
        Rng rng(1222);
        Stereo stones(s.size());
        addShingle(stones, rng, surfBackwash(1221, small, double(s.size()) / kRate), 1800, 0.35);
        addReverb(stones, stones, kShore, 0.1);
        s.mix(stones);
    });
}

// Rough weather: big breakers far apart, their booms swelling in, spray
// and a strong onshore wind.
Stereo storm(double seconds) {
    return loopOf(seconds, [](Stereo& s) {
        SurfShape big = nearWaves();
        big.periodLo = 10;
        big.periodHi = 15;
        big.size = 1.4;
        big.rise = 2.8;
        big.wash = 4.5;
        big.low = 1.0;
        big.fizz = 0.8;
        big.floor = 0.35;
        big.width = 0.8;
        addSurf(s, 1231, big, 0.5);
        GustShape onshore;
        onshore.base = 0.6;
        onshore.gustsPerMinute = 6;
        WindVoice voice;
        voice.lowHz = 250;
        voice.highHz = 1100;
        voice.air = 0.4;
        voice.rumble = 0.5;
        addWind(s, 1232, windSpeed(1233, s.size(), onshore), voice, 0.12);
        addReverb(s, s, kShore, 0.15);
    });
}

Stereo gullCall(double, Call (*species)(Rng&), uint64_t seed, const Place& place, double wet) {
    Rng rng(seed);
    const Call call = species(rng);
    return oneShotOf(callLength(call) + 1.2, 0.8, [&](Stereo& s) {
        addCall(s, 0.05, call, place, kShore, wet, {{1800, 5, 1.2}, {3500, -4, 1.0}});
    });
}

Stereo gullLong(double seconds) { return gullCall(seconds, gullLongCall, 1241, {-0.35, 1.0}, 0.2); }
Stereo gullKek(double seconds) { return gullCall(seconds, gullAlarm, 1251, {0.5, 1.0}, 0.25); }
Stereo gullFar(double seconds) { return gullCall(seconds, gullMew, 1261, {0.75, 1.0}, 0.55); }

Stereo oystercatchers(double) {
    Rng rng(1271);
    const Call call = oystercatcher(rng);
    return oneShotOf(callLength(call) + 1.0, 0.7, [&](Stereo& s) { addCall(s, 0.05, call, {-0.6, 1.0}, kShore, 0.3); });
}

// A bell buoy rocked by the swell: its clapper strikes when it likes.
Stereo bellBuoy(double) {
    return oneShotOf(9, 2.5, [](Stereo& s) {
        Rng rng(1281);
        const std::vector<double> ratios = {0.5, 1.0, 1.183, 1.506, 2.0, 2.514, 2.662, 3.011};
        const std::vector<double> levels = {0.45, 1.0, 0.55, 0.5, 0.35, 0.22, 0.18, 0.12};
        const std::vector<double> decays = {2.6, 2.0, 1.5, 1.1, 0.8, 0.6, 0.5, 0.4};
        double t = 0.05;
        for (int k = 0; k < 3; ++k) {
            addBell(s, samples(t), 520, ratios, levels, decays, rng.range(0.5, 1.0), {0.35, 1.0});
            t += rng.range(1.2, 2.6);
        }
        addReverb(s, s, kShore, 0.3);
    });
}

}  // namespace

AmbienceDef coastAmbience() {
    return {"Coast",
            "coast",
            {"Waves on a shingle beach.", "Calm: small waves dragging the pebbles back. Busy: a rough sea and an onshore wind.",
             "Gulls call and laugh, oystercatchers pipe, a bell buoy rings in the swell."},
            {{"surf_waves.ogg", true, 0, false, 58.73, -1.4, waves},
             {"surf_distant.ogg", false, 0, false, 52.19, -6.5, distantSea},
             {"shingle_wash.ogg", false, 1, false, 46.81, -3.0, shingle},
             {"surf_storm.ogg", true, 2, false, 55.07, 0.5, storm},
             {"gull_long_call.ogg", false, 0, true, 0, -4.0, gullLong},
             {"gull_alarm.ogg", false, 0, true, 0, -6.0, gullKek},
             {"gull_far.ogg", false, 0, true, 0, -9.0, gullFar},
             {"oystercatchers.ogg", false, 1, true, 0, -6.0, oystercatchers},
             {"bell_buoy.ogg", true, 2, true, 0, -7.0, bellBuoy}}};
}

}  // namespace qdemo
