#include "audio/audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <utility>

AudioDevice::AudioDevice(AudioDevice&& other) noexcept
    : device(std::exchange(other.device, nullptr)),
      context(std::exchange(other.context, nullptr)),
      tellsDisconnection(std::exchange(other.tellsDisconnection, false)),
      hasMixerClock(std::exchange(other.hasMixerClock, false))
{
}

AudioDevice& AudioDevice::operator=(AudioDevice&& other) noexcept
{
    if (this != &other) {
        close();
        device = std::exchange(other.device, nullptr);
        context = std::exchange(other.context, nullptr);
        tellsDisconnection = std::exchange(other.tellsDisconnection, false);
        hasMixerClock = std::exchange(other.hasMixerClock, false);
    }
    return *this;
}

AudioDevice AudioDevice::openDefault()
{
    AudioDevice opened;
    opened.device = alcOpenDevice(nullptr);
    if (!opened.device)
        return opened;
    opened.context = alcCreateContext(opened.device, nullptr);
    if (!opened.context) {
        alcCloseDevice(std::exchange(opened.device, nullptr));
        return opened;
    }
    opened.tellsDisconnection = alcIsExtensionPresent(opened.device, "ALC_EXT_disconnect") == ALC_TRUE;
    opened.hasMixerClock = alcIsExtensionPresent(opened.device, "ALC_SOFT_device_clock") == ALC_TRUE;
    return opened;
}

void AudioDevice::open()
{
    if (isOpen())
        return;
    *this = openDefault();
    makeCurrent();
}

void AudioDevice::makeCurrent()
{
    if (!context)
        return;
    alcMakeContextCurrent(context);
    // Clear whatever the opening left pending; it is not acted on.
    alGetError();
}

void AudioDevice::close()
{
    if (!device)
        return;
    if (alcGetCurrentContext() == context)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    device = nullptr;
    context = nullptr;
}

bool AudioDevice::isConnected() const
{
    if (!device || !tellsDisconnection)
        return device != nullptr;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

std::optional<std::int64_t> AudioDevice::mixerClock() const
{
    if (!device || !hasMixerClock)
        return std::nullopt;
    ALCint64SOFT clock = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    return static_cast<std::int64_t>(clock);
}
