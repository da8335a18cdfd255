// SPDX-License-Identifier: GPL-3.0-or-later
#include "sounds.h"

namespace qdemo {

// Collects the eight ambience recipes into one list, in the order they are written here.
std::vector<AmbienceDef> demoAmbiences() {
    return {rainAmbience(),     coastAmbience(), meadowAmbience(), windAmbience(),
            campfireAmbience(), brookAmbience(), stormAmbience(),  winterAmbience()};
}

}  // namespace qdemo
