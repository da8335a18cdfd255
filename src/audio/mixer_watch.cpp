// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/mixer_watch.h"

bool MixerWatch::stalled(std::int64_t mixerClock, std::uint32_t tick, Clock::time_point now)
{
    if (!watching || mixerClock != lastClock) {
        watching = true;
        lastClock = mixerClock;
        stillSinceTick = tick;
        stillSince = now;
        return false;
    }
    // The unsigned difference stays right across a wrap of the tick counter.
    return tick - stillSinceTick >= stallTicks && now - stillSince >= stallTime;
}
