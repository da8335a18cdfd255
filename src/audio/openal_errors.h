// SPDX-License-Identifier: GPL-3.0-or-later
// OpenAL keeps one error per context, whichever thread caused it.
#pragma once

#include <mutex>

// Held around every clear, call and read-back of alGetError in the player, so
// that an error counts against the call that caused it even while the
// decoding workers fill buffers beside the loading thread.
inline std::mutex& openALErrorLock()
{
    static std::mutex lock;
    return lock;
}
