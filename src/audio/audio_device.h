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

private:
    bool opened = false;
};
