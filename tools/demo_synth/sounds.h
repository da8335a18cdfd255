// SPDX-License-Identifier: GPL-3.0-or-later
// The ambiences of the demo installation and the recipes for their sounds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp.h"

namespace qdemo {

// What an ambience sounds like at the player's starting positions (master
// and intensity full, activity in the middle, where only group 0 plays):
// EBU R128 integrated loudness, LUFS.
constexpr double kAmbienceLoudness = -23.0;

struct SoundDef {
    std::string file;  // under sounds/, e.g. "rain_canopy.ogg"
    bool followsIntensity;
    int mixGroup;  // 0 = always, 1 = calm layer, 2 = busy layer
    bool oneShot;
    // A loop's exact length: a whole number of 10 ms, so that it is a whole
    // number of milliseconds and of samples. 0 for a one-shot, whose recipe
    // chooses its length.
    double seconds;
    // The sound's own loudness, LU against kAmbienceLoudness: the group-0
    // loops together make 0, the other sounds are set against them.
    double level;
    std::function<Stereo(double seconds)> make;
};

struct AmbienceDef {
    std::string displayName;
    std::string key;  // description file data/<key>.txt, picture images/<key>.jpg
    std::vector<std::string> notes;  // comment lines for the description file
    std::vector<SoundDef> sounds;
};

std::vector<AmbienceDef> demoAmbiences();

// The ambiences, one file each.
AmbienceDef rainAmbience();
AmbienceDef coastAmbience();
AmbienceDef meadowAmbience();
AmbienceDef windAmbience();
AmbienceDef campfireAmbience();
AmbienceDef brookAmbience();
AmbienceDef stormAmbience();
AmbienceDef winterAmbience();

// A loop of exactly `seconds`: `render` fills a buffer a few seconds longer,
// whose first seconds let filters and echoes settle and whose last ones are
// folded over the start.
inline Stereo loopOf(double seconds, const std::function<void(Stereo&)>& render) {
    return makeLoop(seconds, 3.0, 5.0, render);
}

// A one-shot of `seconds` that fades in over 4 ms and out over `fadeOut` s.
inline Stereo oneShotOf(double seconds, double fadeOut, const std::function<void(Stereo&)>& render) {
    Stereo s(samples(seconds));
    render(s);
    fadeEdges(s, 0.004, fadeOut);
    return s;
}

}  // namespace qdemo
