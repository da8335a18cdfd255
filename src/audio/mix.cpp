// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/mix.h"

#include <algorithm>

#include "audio/random_draw.h"

// Turns slider positions, random draws and tick counts into gains, waits and shares, from the
// arguments alone with no state kept, so the engine's tick, load and slider paths can share it.
float activityFactor(int group, float activity)
{
    switch (group) {
    case 0:
        return 1.0f;
    case 1:
        return activity < 0.5f ? 1.0f - 2.0f * activity : 0.0f;
    // Every group but 0 and 1 lands here; an activity of 0.75 gives 0.5.
    default:
        return activity > 0.5f ? 2.0f * (activity - 0.5f) : 0.0f;
    }
}

float mixGain(bool followsIntensity, float intensity, int group, float activity)
{
    const float base = followsIntensity ? intensity : 1.0f;
    return base * activityFactor(group, activity);
}

float sliderValue(int position)
{
    return static_cast<float>(position) * 0.01f;
}

bool isDue(std::uint32_t now, std::uint32_t last, std::uint32_t interval)
{
    // With last at 4294967290 and now at 5 the difference is 11.
    return static_cast<std::uint32_t>(now - last) >= interval;
}

float driftValue(int r)
{
    return static_cast<float>(static_cast<double>(r) / RandomDraw::maxDraw);
}

int driftPosition(float value)
{
    return static_cast<int>(100.0f * value);
}

std::uint32_t firstOneShotWait(int r) { return 100 + static_cast<std::uint32_t>(r % 200); }
std::uint32_t nextOneShotWait(int r) { return 100 + static_cast<std::uint32_t>(r % 500); }
std::uint32_t nextDriftWait(int r) { return 600 + static_cast<std::uint32_t>(r % 1800); }

std::uint32_t windDownLength(std::uint32_t timerTicks)
{
    return std::min(timerTicks, sleepWindDownTicks);
}

float windDownShare(std::uint32_t ticksLeft, std::uint32_t timerTicks)
{
    const std::uint32_t length = windDownLength(timerTicks);
    // Also catches a timer of 0, whose length is 0, before the division below.
    if (ticksLeft >= length)
        return 1.0f;
    return static_cast<float>(ticksLeft) / static_cast<float>(length);
}
