#include "audio/audio_device.h"

#include <AL/al.h>
#include <AL/alut.h>

void AudioDevice::open()
{
    if (opened)
        return;
    opened = alutInit(nullptr, nullptr) == AL_TRUE;
    // Clear whatever the initialisation left pending; it is not acted on.
    alGetError();
}

void AudioDevice::close()
{
    if (!opened)
        return;
    // ALUT refuses to exit, leaving the device open, while any error of an
    // earlier call is pending; those are not acted on.
    alGetError();
    alutExit();
    opened = false;
}
