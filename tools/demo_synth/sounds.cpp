#include "sounds.h"

namespace qdemo {

std::vector<AmbienceDef> demoAmbiences() {
    return {rainAmbience(),     coastAmbience(), meadowAmbience(), windAmbience(),
            campfireAmbience(), brookAmbience(), stormAmbience(),  winterAmbience()};
}

}  // namespace qdemo
