// The process's one audio output: ALUT's default device and context, or
// OpenAL Soft's loopback device, whose mix the caller pulls instead of a
// sound card playing it.
#pragma once

#include <AL/alc.h>

#include <memory>

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default device and makes a context current. A failure is not
    // reported: the player then runs silent, every audio call failing quietly.
    void open();
    // Opens a loopback device mixing 32-bit float stereo at `rate` frames a
    // second, without HRTF, and makes its context current. ALUT runs on it
    // too, so WAV sounds load as on the default device. False when the
    // library cannot; nothing is left open then.
    bool openLoopback(int rate);
    // Mixes the next `frames` frames of the loopback device into `out`
    // (2 × frames floats, left and right interleaved).
    void renderLoopback(float* out, int frames);
    // Releases the context and closes the device; does nothing when not open.
    void close();
    bool isOpen() const { return opened; }

private:
    struct DeviceCloser {
        void operator()(ALCdevice* device) const { alcCloseDevice(device); }
    };
    struct ContextDestroyer {
        void operator()(ALCcontext* context) const;
    };

    bool opened = false;
    // Declared device first: the context is destroyed before its device closes.
    std::unique_ptr<ALCdevice, DeviceCloser> loopbackDevice;
    std::unique_ptr<ALCcontext, ContextDestroyer> loopbackContext;
};
