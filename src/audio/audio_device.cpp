// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {
std::atomic<int> threadsWaiting{0};

void destroyAndClose(ALCdevice* device, ALCcontext* context)
{
    if (context)
        alcDestroyContext(context);
    alcCloseDevice(device);
}
}

WaitingOnServer::WaitingOnServer()
{
    ++threadsWaiting;
}

WaitingOnServer::~WaitingOnServer()
{
    --threadsWaiting;
}

bool AudioDevice::threadsStillWaiting()
{
    return threadsWaiting > 0;
}

// The thread that makes a device's calls that can wait on its server: the
// latest pause or resume asked for, then the closing. The device and its
// owner share it; whichever lets go last frees it.
struct AudioDevice::ServerCalls {
    explicit ServerCalls(ALCdevice* device) : device(device) {}
    ~ServerCalls()
    {
        if (thread.joinable())
            thread.detach();  // only the thread itself can be the last owner here
    }

    static void serve(const std::shared_ptr<ServerCalls>& calls)
    {
        const WaitingOnServer counted;
        std::unique_lock<std::mutex> lock(calls->mutex);
        for (;;) {
            calls->changed.wait(lock, [&] { return calls->closing || calls->wantPaused != calls->isPaused; });
            if (calls->closing) {
                // A pause or resume asked for meanwhile no longer matters.
                ALCcontext* context = calls->contextToClose;
                lock.unlock();
                destroyAndClose(calls->device, context);
                lock.lock();
                calls->closed = true;
                calls->changed.notify_all();
                return;
            }
            const bool pause = calls->wantPaused;
            calls->calling = true;
            lock.unlock();
            if (pause)
                alcDevicePauseSOFT(calls->device);
            else
                alcDeviceResumeSOFT(calls->device);
            // Read and dropped, so that a later call on the device reports only its own error.
            alcGetError(calls->device);
            lock.lock();
            calls->isPaused = pause;
            calls->calling = false;
            calls->changed.notify_all();
        }
    }

    // A pause or resume is asked for or under way: a Play right after a Stop
    // asks for the state the device still has while the pause has not returned.
    bool switching() const { return calling || wantPaused != isPaused; }

    // Asks for the device paused or running and waits for the answer at most
    // `patience`; not at all when an earlier one is still unanswered, since
    // then the server is not answering.
    void switchTo(bool pause, std::chrono::milliseconds patience)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const bool answered = !switching();
        wantPaused = pause;
        if (!thread.joinable()) {
            lock.unlock();
            pause ? alcDevicePauseSOFT(device) : alcDeviceResumeSOFT(device);
            alcGetError(device);
            lock.lock();
            isPaused = pause;
            return;
        }
        changed.notify_all();
        if (answered)
            changed.wait_for(lock, patience, [&] { return !switching(); });
    }

    // Closes the device after the call under way, waiting at most
    // `patience`; a closing still unanswered then goes on alone.
    void close(ALCcontext* context, std::chrono::milliseconds patience)
    {
        if (!thread.joinable()) {
            destroyAndClose(device, context);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        contextToClose = context;
        closing = true;
        changed.notify_all();
        const bool done = changed.wait_for(lock, patience, [&] { return closed; });
        lock.unlock();
        if (done)
            thread.join();
        else
            thread.detach();
    }

    std::mutex mutex;
    std::condition_variable changed;
    ALCdevice* const device;
    ALCcontext* contextToClose = nullptr;
    bool wantPaused = false;
    bool isPaused = false;
    bool calling = false;
    bool closing = false;
    bool closed = false;
    std::thread thread;
};

AudioDevice::ServerCalls& AudioDevice::serverCalls()
{
    if (!calls) {
        // Made at the first pause or closing: the device runs until then.
        calls = std::make_shared<ServerCalls>(device);
        try {
            calls->thread = std::thread(&ServerCalls::serve, calls);
        } catch (const std::system_error&) {
            // No thread to be had: the calls are made by the caller.
        }
    }
    return *calls;
}

AudioDevice::AudioDevice(AudioDevice&& other) noexcept
    : device(std::exchange(other.device, nullptr)),
      context(std::exchange(other.context, nullptr)),
      tellsDisconnection(std::exchange(other.tellsDisconnection, false)),
      hasMixerClock(std::exchange(other.hasMixerClock, false)),
      canPause(std::exchange(other.canPause, false)),
      loopback(std::exchange(other.loopback, false)),
      paused(std::exchange(other.paused, false)),
      calls(std::move(other.calls))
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
        canPause = std::exchange(other.canPause, false);
        loopback = std::exchange(other.loopback, false);
        paused = std::exchange(other.paused, false);
        calls = std::move(other.calls);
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
    // The full name: the plain specifier of every OpenAL Soft device reads "OpenAL Soft".
    const ALCchar* name = alcGetString(opened.device, ALC_ALL_DEVICES_SPECIFIER);
    opened.canPause = alcIsExtensionPresent(opened.device, "ALC_SOFT_pause_device") == ALC_TRUE &&
                      !(name && std::strcmp(name, "Wave File Writer") == 0);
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
    // Float samples, which the file writer converts. OpenAL Soft leaves a
    // float loopback device without its output limiter unless asked, while
    // the default output has it: asked for here, so that a loud mix sounds
    // as the player plays it. An "output-limiter" line in OpenAL Soft's
    // configuration still decides for both. No HRTF, whatever the person's
    // configuration says: a file is not only for headphones.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate,
                                 ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE,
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

bool AudioDevice::limitsOutput() const
{
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        return false;
    ALCint limiter = ALC_FALSE;
    alcGetIntegerv(device, ALC_OUTPUT_LIMITER_SOFT, 1, &limiter);
    return limiter == ALC_TRUE;
}

int AudioDevice::outputDelayFrames() const
{
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock"))
        return 0;
    ALCint64SOFT latency = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_LATENCY_SOFT, 1, &latency);
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    return static_cast<int>(std::llround(static_cast<double>(latency) * rate / 1e9));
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
    if (loopback)
        destroyAndClose(device, context);
    else
        serverCalls().close(context, serverPatience);
    calls.reset();
    device = nullptr;
    context = nullptr;
    loopback = false;
    paused = false;
}

void AudioDevice::pause()
{
    if (!device || loopback || paused || !canPause)
        return;
    paused = true;
    serverCalls().switchTo(true, serverPatience);
}

void AudioDevice::resume()
{
    if (!device || !paused)
        return;
    paused = false;
    serverCalls().switchTo(false, serverPatience);
}

bool AudioDevice::isSwitching() const
{
    if (!calls)
        return false;
    const std::lock_guard<std::mutex> lock(calls->mutex);
    return calls->switching();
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
