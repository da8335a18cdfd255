// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the mix and of the scheduler, free of windows and devices.
#pragma once

#include <cstdint>

// How the activity value a (0..1) weighs a sound of mix group g:
// group 0 always 1; group 1 full at 0 and silent from the middle up;
// group 2 silent up to the middle and full at the top.
float activityFactor(int group, float activity);

// A sound's gain from the two mix controls.
float mixGain(bool followsIntensity, float intensity, int group, float activity);

// A slider position 0..100 as a mix value 0..1.
float sliderValue(int position);

// True once `interval` ticks have passed since `last`; the unsigned
// difference keeps the test right across a wrap of the tick counter.
bool isDue(std::uint32_t now, std::uint32_t last, std::uint32_t interval);

// A drift's new value from a draw r in 0..32767, and the slider position that
// shows it (truncated, so 0.00998 shows as 0).
float driftValue(int r);
int driftPosition(float value);

// Waits, in ticks, drawn from r.
std::uint32_t firstOneShotWait(int r);   // 100..299, after loading or Play
std::uint32_t nextOneShotWait(int r);    // 100..599, after a retrigger
std::uint32_t nextDriftWait(int r);      // 600..2399, after a drift
constexpr std::uint32_t firstDriftWait = 100;  // after an auto box is checked

// One tick of a gain ramp: the gain moves 1/divisor of the way to the target.
// Inline, as the accessors the tick calls for every voice: a call each would
// cost more than the arithmetic.
inline float rampStep(float gain, float target, int divisor)
{
    return gain - (gain - target) / static_cast<float>(divisor);
}

// The sleep timer's wind-down: the last minute of a timer, or the whole of a
// shorter one, over which the listener gain falls in a straight line.
constexpr std::uint32_t sleepWindDownTicks = 600;
std::uint32_t windDownLength(std::uint32_t timerTicks);
// The share of the master gain left with `ticksLeft` of a `timerTicks` timer
// to go: 1 before the wind-down, then ticksLeft / windDownLength, 0 at the end.
float windDownShare(std::uint32_t ticksLeft, std::uint32_t timerTicks);
