#include "audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <cstring>

namespace {

// The current context's device when it can be paused, else null.
ALCdevice* pausableDevice()
{
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device"))
        return nullptr;
    // The full name: the plain specifier of every OpenAL Soft device reads "OpenAL Soft".
    const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (name && std::strcmp(name, "Wave File Writer") == 0)
        return nullptr;
    return device;
}

// Calls the device's pause or resume function; an error it raises is read
// and dropped, so that ALUT, which refuses to work while one is pending,
// goes on working.
void callOnDevice(ALCdevice* device, const char* function)
{
    auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, function));
    if (call)
        call(device);
    alcGetError(device);
}

} // namespace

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
    paused = false;
}

void AudioDevice::pause()
{
    if (!opened || paused)
        return;
    if (ALCdevice* device = pausableDevice()) {
        callOnDevice(device, "alcDevicePauseSOFT");
        paused = true;
    }
}

void AudioDevice::resume()
{
    if (!opened || !paused)
        return;
    paused = false;
    if (ALCdevice* device = pausableDevice())
        callOnDevice(device, "alcDeviceResumeSOFT");
}
