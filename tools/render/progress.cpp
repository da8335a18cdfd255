// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress.h"

#include <algorithm>
#include <cmath>

// Draws a render's progress as one terminal line that is rewritten in place, and formats the times
// shown in it. start() sets the zero of the clock; update() and finish() both go through draw(),
// which works out speed and time left from the frames done since then and has progressLine() lay
// them out. Lines begin with a carriage return and stay open, so the next one overwrites them,
// until finish() ends the line. `drawn` tells clear() whether a line is standing.
std::string clockText(double seconds)
{
    // Rounded before it is split: 59.6 becomes 60 and reads "1:00", not "0:60".
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string progressLine(double fraction, double speed, double secondsLeft)
{
    constexpr int width = 30;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Truncated, so the bar is full only at 1.0: 0.99 fills 29 of 30 cells.
    const int filled = static_cast<int>(fraction * width);
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(width - filled), '.') + "]";
    char text[96];
    std::snprintf(text, sizeof text, " %3d%%", static_cast<int>(fraction * 100.0));
    line += text;
    if (speed > 0.0) {
        std::snprintf(text, sizeof text, "  %.0fx real time", speed);
        line += text;
    }
    if (secondsLeft >= 0.0)
        line += "  " + clockText(secondsLeft) + " left";
    return line;
}

void ProgressBar::loading(std::size_t loaded, std::size_t total)
{
    if (!enabled)
        return;
    std::fprintf(out, "\rloading sound %zu of %zu\033[K", loaded, total);
    std::fflush(out);
    drawn = true;
}

void ProgressBar::start()
{
    started = Clock::now();
    // The clock's zero normally lies far back, so the first update() draws without waiting 100 ms.
    lastDraw = Clock::time_point{};
}

double ProgressBar::elapsedSeconds() const
{
    return std::chrono::duration<double>(Clock::now() - started).count();
}

void ProgressBar::draw(std::int64_t done, std::int64_t total, int rate, Clock::time_point now)
{
    const double elapsed = std::chrono::duration<double>(now - started).count();
    const double rendered = static_cast<double>(done) / rate;
    const double speed = elapsed > 0.0 ? rendered / elapsed : 0.0;
    // For 441000 of 4410000 frames at 44100 after 2 s, 10 s are rendered, the speed is 5 and 90 /
    // 5 = 18 s are left. At speed 0 the -1 makes progressLine() omit the time.
    const double left = speed > 0.0 ? static_cast<double>(total - done) / rate / speed : -1.0;
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    // \033[K clears what a longer line left behind.
    std::fprintf(out, "\r%s\033[K", progressLine(fraction, speed, left).c_str());
    std::fflush(out);
    lastDraw = now;
    drawn = true;
}

void ProgressBar::update(std::int64_t done, std::int64_t total, int rate)
{
    if (!enabled)
        return;
    const Clock::time_point now = Clock::now();
    if (now - lastDraw < std::chrono::milliseconds(100))
        return;
    draw(done, total, rate, now);
}

void ProgressBar::finish(std::int64_t done, std::int64_t total, int rate)
{
    if (!enabled)
        return;
    draw(done, total, rate, Clock::now());
    std::fputc('\n', out);
    // The line is ended, so a later clear() must leave the cursor's new line alone.
    drawn = false;
}

void ProgressBar::clear()
{
    if (!enabled || !drawn)
        return;
    std::fputs("\r\033[K", out);
    std::fflush(out);
    drawn = false;
}
