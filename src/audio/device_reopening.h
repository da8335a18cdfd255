// SPDX-License-Identifier: GPL-3.0-or-later
// One attempt to open the default audio output again, on a thread of its
// own: a sound server that does not answer keeps only that thread waiting.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/audio_device.h"

class DeviceReopening {
public:
    // Closes `lost` (the device that went away, or none), then opens the
    // default output. The closing comes first and on the same thread: on a
    // frozen server it holds OpenAL's lock until it returns, and an opening
    // could not get past it anyway.
    explicit DeviceReopening(AudioDevice lost);
    // An attempt still running carries on alone and closes whatever it opens.
    ~DeviceReopening();
    DeviceReopening(const DeviceReopening&) = delete;
    DeviceReopening& operator=(const DeviceReopening&) = delete;

    // The attempt's device once it is over (not open when it failed);
    // nullopt while it runs. Never waits.
    std::optional<AudioDevice> result();

private:
    // What the attempt's thread and its owner share; the last of the two to
    // let go of it closes a device nobody took.
    struct Outcome {
        std::mutex mutex;
        bool over = false;
        AudioDevice device;
    };

    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    std::thread worker;
};
