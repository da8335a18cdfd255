// SPDX-License-Identifier: GPL-3.0-or-later
// Tells a frozen sound server from a working one. A server that stops
// answering without going away leaves the device connected, but its mixer
// stops: the device's mixer clock stands still while real time goes by.
// Ticks alone cannot tell that, since a caller may tick faster than real
// time; real time alone cannot either, since the window's timer may be held
// up. So both must have passed.
#pragma once

#include <chrono>
#include <cstdint>

class MixerWatch {
public:
    using Clock = std::chrono::steady_clock;

    // How long the mixer clock may stand still before the server counts as
    // frozen: a new PulseAudio stream takes up to a second or so to start.
    static constexpr std::uint32_t stallTicks = 30;
    static constexpr Clock::duration stallTime = std::chrono::seconds(3);

    // Forgets what it saw: the next look counts as the clock having just
    // moved. For a new device, and while nothing plays.
    void restart() { watching = false; }
    // One look at the mixer clock; true once it has stood still for
    // stallTicks ticks and stallTime of real time.
    bool stalled(std::int64_t mixerClock, std::uint32_t tick, Clock::time_point now);

private:
    bool watching = false;
    std::int64_t lastClock = 0;
    std::uint32_t stillSinceTick = 0;
    Clock::time_point stillSince;
};
