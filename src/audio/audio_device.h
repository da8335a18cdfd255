// The process's one audio output: ALUT's default device and context.
#pragma once

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default device and makes a context current. A failure is not
    // reported: the player then runs silent, every audio call failing quietly.
    void open();
    // Releases the context and closes the device; does nothing when not open.
    void close();
    bool isOpen() const { return opened; }

    // Stops the device's mixing while nothing can sound, and starts it again
    // (ALC_SOFT_pause_device): a stopped player costs no processor time.
    // Both do nothing when the device is not open or cannot be paused: a
    // device without the extension, and OpenAL Soft's wave-file writer,
    // which after a pause writes on over its own file.
    void pause();
    void resume();
    bool isPaused() const { return paused; }

private:
    bool opened = false;
    bool paused = false;
};
