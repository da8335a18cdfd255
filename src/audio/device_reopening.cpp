// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/device_reopening.h"

#include <utility>

DeviceReopening::DeviceReopening(AudioDevice lost)
    : worker([outcome = outcome, lost = std::move(lost)]() mutable {
          const WaitingOnServer counted;
          lost.close();
          AudioDevice opened = AudioDevice::openDefault();
          const std::lock_guard<std::mutex> lock(outcome->mutex);
          outcome->device = std::move(opened);
          outcome->over = true;
      })
{
}

DeviceReopening::~DeviceReopening()
{
    bool over = false;
    {
        const std::lock_guard<std::mutex> lock(outcome->mutex);
        over = outcome->over;
    }
    // An attempt that is over only has its last lines to run; one that still
    // waits on a server is left to finish, however long that takes, rather
    // than keep its owner (the window) waiting.
    if (over)
        worker.join();
    else
        worker.detach();
}

std::optional<AudioDevice> DeviceReopening::result()
{
    const std::lock_guard<std::mutex> lock(outcome->mutex);
    if (!outcome->over)
        return std::nullopt;
    return std::move(outcome->device);
}
