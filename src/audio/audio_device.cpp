#include "audio/audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <AL/alut.h>

void AudioDevice::open()
{
    if (opened)
        return;
    opened = alutInit(nullptr, nullptr) == AL_TRUE;
    // Clear whatever the initialisation left pending; it is not acted on.
    alGetError();
}

void AudioDevice::ContextDestroyer::operator()(ALCcontext* context) const
{
    if (alcGetCurrentContext() == context)
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

bool AudioDevice::openLoopback(int rate)
{
    if (opened)
        return false;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    std::unique_ptr<ALCdevice, DeviceCloser> device(alcLoopbackOpenDeviceSOFT(nullptr));
    if (!device)
        return false;
    // Float samples: no dithering and no limiter, which OpenAL Soft applies
    // to integer output; the file writer converts. No HRTF, whatever the
    // person's OpenAL configuration says: a file is not only for headphones.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate,
                                 ALC_HRTF_SOFT, ALC_FALSE,
                                 0};
    if (!alcIsRenderFormatSupportedSOFT(device.get(), rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return false;
    std::unique_ptr<ALCcontext, ContextDestroyer> context(alcCreateContext(device.get(), attributes));
    if (!context || !alcMakeContextCurrent(context.get()))
        return false;
    // ALUT reads the WAV sounds; it needs only to know that the context is ours.
    if (alutInitWithoutContext(nullptr, nullptr) != AL_TRUE) {
        alutGetError();
        return false;
    }
    // ALUT refuses to read while an error of an earlier call is pending.
    alGetError();
    alcGetError(device.get());
    loopbackDevice = std::move(device);
    loopbackContext = std::move(context);
    opened = true;
    return true;
}

void AudioDevice::renderLoopback(float* out, int frames)
{
    if (loopbackDevice && frames > 0)
        alcRenderSamplesSOFT(loopbackDevice.get(), out, frames);
}

void AudioDevice::close()
{
    if (!opened)
        return;
    // ALUT refuses to exit, leaving the device open, while any error of an
    // earlier call is pending; those are not acted on.
    alGetError();
    alutExit();
    // On a loopback device ALUT owned nothing: the context and device are ours.
    loopbackContext.reset();
    loopbackDevice.reset();
    opened = false;
}
