// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of a render on a terminal: percent done, speed as a
// multiple of real time, and the time left, redrawn in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// One line of progress (no line end): `fraction` done 0..1, `speed` × real
// time (0 when not known yet), `secondsLeft` of waiting (negative: unknown).
std::string progressLine(double fraction, double speed, double secondsLeft);

// "0:07", "12:34", "1:02:03".
std::string clockText(double seconds);

class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    // Draws on `out` only when `enabled`; otherwise every call does nothing.
    ProgressBar(std::FILE* out, bool enabled) : out(out), enabled(enabled) {}

    // A sound of the load is in; shown at once.
    void loading(std::size_t loaded, std::size_t total);
    // Starts the clock of the render itself.
    void start();
    // `done` of `total` frames at `rate`; redrawn at most ten times a second.
    void update(std::int64_t done, std::int64_t total, int rate);
    // Draws the final state and ends the line.
    void finish(std::int64_t done, std::int64_t total, int rate);
    // Clears the line, for a message to take its place.
    void clear();

    double elapsedSeconds() const;

private:
    void draw(std::int64_t done, std::int64_t total, int rate, Clock::time_point now);

    std::FILE* out;
    bool enabled;
    bool drawn = false;
    Clock::time_point started = Clock::now();
    Clock::time_point lastDraw{};
};
