// SPDX-License-Identifier: GPL-3.0-or-later
// An audio output: an OpenAL device and the one context the player mixes in,
// owned together and released together. The device is the default output,
// or OpenAL Soft's loopback device, whose mix the caller pulls instead of a
// sound card playing it.
#pragma once

#include <AL/alc.h>

#include <chrono>
#include <cstdint>
#include <memory>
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
    // second, without HRTF and with OpenAL Soft's output limiter, as the
    // default output has it, and makes its context current. False when the
    // library cannot; nothing is left open then.
    bool openLoopback(int rate);
    // Mixes the next `frames` frames of the loopback device into `out`
    // (2 × frames floats, left and right interleaved).
    void renderLoopback(float* out, int frames);
    // Whether OpenAL Soft's output limiter works on the device's mix.
    bool limitsOutput() const;
    // How many frames the device's output lags behind its mix: the output
    // limiter's look-ahead (1 ms), or none without it. A loopback device's
    // caller pulls that many frames more, and leaves out as many first.
    int outputDelayFrames() const;

    // Makes this device's context the current one, for every thread.
    void makeCurrent();

    // The calls below can wait on a sound server that does not answer (on a
    // frozen PulseAudio, until its client library gives up, some 30 s), so
    // the default output makes them on a thread of its own and its caller
    // waits for the answer at most `serverPatience`. A loopback device has
    // no server and makes them at once.
    static constexpr std::chrono::milliseconds serverPatience{100};

    // Lets go of the context when it is the current one, destroys it and
    // closes the device; does nothing when not open. A closing the server
    // has not answered within the patience goes on alone: while it runs it
    // holds OpenAL's lock, and every audio call of any thread waits for it.
    void close();
    bool isOpen() const { return device != nullptr; }
    bool isLoopback() const { return loopback; }

    // Stops the device's mixing while nothing can sound, and starts it again
    // (ALC_SOFT_pause_device): a stopped player costs no processor time.
    // Both do nothing when the device is not open or cannot be paused: a
    // device without the extension, a loopback device (whose mix its caller
    // pulls), and OpenAL Soft's wave-file writer, which after a pause writes
    // on over its own file. isPaused() is what was asked last.
    void pause();
    void resume();
    bool isPaused() const { return paused; }
    // Whether the last pause or resume still waits for the server's answer.
    // Meanwhile mixerClock() would wait with it: it must not be read.
    bool isSwitching() const;

    // False once the device has lost its output, as OpenAL reports it
    // (ALC_EXT_disconnect); a device that cannot tell counts as connected.
    bool isConnected() const;
    // How far the device's mixer has got, in nanoseconds of output
    // (ALC_SOFT_device_clock); nullopt when the device cannot tell.
    std::optional<std::int64_t> mixerClock() const;

    // Whether a thread of the calls that can wait on a server still runs.
    // Once every device is closed, that is a closing, or an attempt to open
    // one, that a sound server has not answered: OpenAL Soft's teardown at
    // process exit frees what such a thread still uses, so a program that
    // ends then should end without it (std::_Exit).
    static bool threadsStillWaiting();

private:
    struct ServerCalls;

    // The thread of the calls that can wait, started at the first of them.
    ServerCalls& serverCalls();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool tellsDisconnection = false;
    bool hasMixerClock = false;
    bool canPause = false;
    bool loopback = false;
    bool paused = false;
    std::shared_ptr<ServerCalls> calls;
};

// Counts the thread that holds it, for AudioDevice::threadsStillWaiting(),
// from its construction to its destruction: for a thread that makes audio
// calls that can wait on a sound server.
class WaitingOnServer {
public:
    WaitingOnServer();
    ~WaitingOnServer();
    WaitingOnServer(const WaitingOnServer&) = delete;
    WaitingOnServer& operator=(const WaitingOnServer&) = delete;
};
