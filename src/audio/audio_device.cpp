#include "audio/audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <cstring>
#include <utility>

AudioDevice::AudioDevice(AudioDevice&& other) noexcept
    : device(std::exchange(other.device, nullptr)),
      context(std::exchange(other.context, nullptr)),
      tellsDisconnection(std::exchange(other.tellsDisconnection, false)),
      hasMixerClock(std::exchange(other.hasMixerClock, false)),
      loopback(std::exchange(other.loopback, false)),
      paused(std::exchange(other.paused, false))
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
        loopback = std::exchange(other.loopback, false);
        paused = std::exchange(other.paused, false);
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

bool AudioDevice::openLoopback(int rate)
{
    if (isOpen() || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    AudioDevice opened;
    opened.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!opened.device)
        return false;
    opened.loopback = true;
    if (!alcIsRenderFormatSupportedSOFT(opened.device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return false;
    // Float samples: no dithering and no limiter, which OpenAL Soft applies
    // to integer output; the file writer converts. No HRTF, whatever the
    // person's OpenAL configuration says: a file is not only for headphones.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate,
                                 ALC_HRTF_SOFT, ALC_FALSE,
                                 0};
    opened.context = alcCreateContext(opened.device, attributes);
    if (!opened.context)
        return false;
    *this = std::move(opened);
    makeCurrent();
    return alcGetCurrentContext() == context;
}

void AudioDevice::renderLoopback(float* out, int frames)
{
    if (loopback && device && frames > 0)
        alcRenderSamplesSOFT(device, out, frames);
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
    if (context && alcGetCurrentContext() == context)
        alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    alcCloseDevice(device);
    device = nullptr;
    context = nullptr;
    loopback = false;
    paused = false;
}

namespace {
// Whether the device can be paused and resumed without harm.
bool pausable(ALCdevice* device)
{
    if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device"))
        return false;
    // The full name: the plain specifier of every OpenAL Soft device reads "OpenAL Soft".
    const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    return !(name && std::strcmp(name, "Wave File Writer") == 0);
}
}

void AudioDevice::pause()
{
    if (!device || loopback || paused || !pausable(device))
        return;
    alcDevicePauseSOFT(device);
    // Read and dropped: ALUT refuses to work while an error is pending.
    alcGetError(device);
    paused = true;
}

void AudioDevice::resume()
{
    if (!device || !paused)
        return;
    paused = false;
    alcDeviceResumeSOFT(device);
    alcGetError(device);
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
