// An audio output: an OpenAL device and the one context the player mixes in,
// owned together and released together. The device is the default output,
// or OpenAL Soft's loopback device, whose mix the caller pulls instead of a
// sound card playing it.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <optional>

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(AudioDevice&& other) noexcept;
    AudioDevice& operator=(AudioDevice&& other) noexcept;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The default output with a context of its own, not yet current; not
    // open when there is none. Any thread may call it: a sound server that
    // does not answer keeps the call waiting as long as its client library
    // waits (about 30 s for PulseAudio).
    static AudioDevice openDefault();

    // Opens the default output and makes its context current. A failure is
    // not reported here; the engine says there is no device.
    void open();
    // Opens a loopback device mixing 32-bit float stereo at `rate` frames a
    // second, without HRTF, and makes its context current. False when the
    // library cannot; nothing is left open then.
    bool openLoopback(int rate);
    // Mixes the next `frames` frames of the loopback device into `out`
    // (2 × frames floats, left and right interleaved).
    void renderLoopback(float* out, int frames);

    // Makes this device's context the current one, for every thread.
    void makeCurrent();
    // Lets go of the context when it is the current one, destroys it and
    // closes the device; does nothing when not open. On a frozen sound
    // server this waits as long as openDefault can, holding OpenAL's lock
    // meanwhile: no thread gets an audio call through until it returns.
    void close();
    bool isOpen() const { return device != nullptr; }
    bool isLoopback() const { return loopback; }

    // Stops the device's mixing while nothing can sound, and starts it again
    // (ALC_SOFT_pause_device): a stopped player costs no processor time.
    // Both do nothing when the device is not open or cannot be paused: a
    // device without the extension, a loopback device (whose mix its caller
    // pulls), and OpenAL Soft's wave-file writer, which after a pause writes
    // on over its own file.
    void pause();
    void resume();
    bool isPaused() const { return paused; }

    // False once the device has lost its output, as OpenAL reports it
    // (ALC_EXT_disconnect); a device that cannot tell counts as connected.
    bool isConnected() const;
    // How far the device's mixer has got, in nanoseconds of output
    // (ALC_SOFT_device_clock); nullopt when the device cannot tell.
    std::optional<std::int64_t> mixerClock() const;

private:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool tellsDisconnection = false;
    bool hasMixerClock = false;
    bool loopback = false;
    bool paused = false;
};
