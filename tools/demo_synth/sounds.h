// The ambiences of the demo installation and the recipes for their sounds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace qdemo {

struct SoundDef {
    std::string file;  // under sounds/, e.g. "rain_base.ogg"
    bool followsIntensity;
    int mixGroup;  // 0 = always, 1 = calm layer, 2 = busy layer
    bool oneShot;
    std::function<Stereo()> make;
};

struct AmbienceDef {
    std::string displayName;
    std::string key;  // description file data/<key>.txt, picture images/<key>.jpg
    std::vector<std::string> notes;  // comment lines for the description file
    std::vector<SoundDef> sounds;
};

std::vector<AmbienceDef> demoAmbiences();

}  // namespace qdemo
