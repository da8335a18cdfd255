// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/mix.h"
#include "audio/random_draw.h"

namespace {
// Pins the arithmetic that decides how loud a sound is and when things fall due, without a window
// or an audio device. Tables of inputs and expected results cover the activity factor, the slider
// mix and the sleep timer's wind-down. Single checks cover wrapping tick counters and the mapping
// of raw random draws to values and waits. No fixture is shared, so the tests can run in any
// order; only the ramp and the generator carry state from call to call, in locals.
TEST(ActivityFactor, Groups)
{
    struct Case {
        int group;
        float activity;
        float factor;
    };
    const Case cases[] = {
        {0, 0.0f, 1.0f},  {0, 0.5f, 1.0f},  {0, 1.0f, 1.0f},
        {1, 0.0f, 1.0f},  {1, 0.25f, 0.5f}, {1, 0.5f, 0.0f}, {1, 0.75f, 0.0f}, {1, 1.0f, 0.0f},
        {2, 0.0f, 0.0f},  {2, 0.5f, 0.0f},  {2, 0.75f, 0.5f}, {2, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(activityFactor(c.group, c.activity), c.factor)
            << "group " << c.group << " activity " << c.activity;
    // Just above the middle the busy group starts from zero, the calm one is silent.
    EXPECT_GT(activityFactor(2, 0.5001f), 0.0f);
    // The busy group's factor here is 2 x 0.5001 - 1 = 0.0002.
    EXPECT_LT(activityFactor(2, 0.5001f), 0.001f);
    EXPECT_EQ(activityFactor(1, 0.5001f), 0.0f);
}

TEST(MixGain, SliderExamples)
{
    struct Case {
        bool follows;
        int intensityPosition;
        int group;
        int activityPosition;
        float gain;
    };
    // With the intensity followed, 40 and activity 10 give the calm group 0.4 x (1 - 2 x 0.1) =
    // 0.32. Without it the intensity counts as 1, whatever its slider says.
    const Case cases[] = {
        {true, 40, 0, 10, 0.4f},  {true, 40, 1, 10, 0.32f}, {true, 40, 2, 10, 0.0f},
        {true, 60, 1, 0, 0.6f},   {false, 60, 1, 0, 1.0f},  {true, 60, 2, 0, 0.0f},
        {false, 100, 1, 25, 0.5f}, {false, 100, 2, 75, 0.5f},
        {false, 100, 1, 50, 0.0f}, {false, 100, 2, 50, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(mixGain(c.follows, sliderValue(c.intensityPosition), c.group,
                            sliderValue(c.activityPosition)),
                    c.gain, 1e-6f);
}

TEST(WindDown, StraightLineOverTheLastMinute)
{
    struct Case {
        std::uint32_t ticksLeft;
        std::uint32_t timerTicks;
        float share;
    };
    const Case cases[] = {
        // A 15-minute timer: untouched until the last 600 ticks.
        {9000, 9000, 1.0f}, {601, 9000, 1.0f}, {600, 9000, 1.0f}, {599, 9000, 599.0f / 600},
        {300, 9000, 0.5f},  {1, 9000, 1.0f / 600}, {0, 9000, 0.0f},
        // A timer shorter than a minute winds down over all of it.
        {40, 40, 1.0f}, {39, 40, 39.0f / 40}, {20, 40, 0.5f}, {0, 40, 0.0f},
        {600, 600, 1.0f}, {300, 600, 0.5f},
        // No timer.
        {0, 0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(windDownShare(c.ticksLeft, c.timerTicks), c.share)
            << c.ticksLeft << " of " << c.timerTicks << " ticks left";
    // Long timers are capped at the fixed wind-down length; shorter ones use their own.
    EXPECT_EQ(windDownLength(72000), sleepWindDownTicks);
    EXPECT_EQ(windDownLength(40), 40u);
}

TEST(IsDue, UnsignedDifference)
{
    constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    EXPECT_FALSE(isDue(1099, 1000, 100));
    EXPECT_TRUE(isDue(1100, 1000, 100));
    EXPECT_TRUE(isDue(1101, 1000, 100));
    // Across the wrap of the tick counter.
    EXPECT_FALSE(isDue(97, max - 1, 100));
    // Unsigned subtraction carries over the wrap: 98 - (max - 1) is 100, just due, while 97 gives
    // 99.
    EXPECT_TRUE(isDue(98, max - 1, 100));
    EXPECT_TRUE(isDue(50, max - 49, 100));
    EXPECT_FALSE(isDue(49, max - 49, 100));
}

TEST(Draws, ValuesAndWaits)
{
    EXPECT_EQ(driftValue(32767), 1.0f);
    EXPECT_EQ(driftPosition(driftValue(32767)), 100);
    EXPECT_EQ(driftValue(0), 0.0f);
    EXPECT_EQ(driftPosition(driftValue(0)), 0);
    // The position is cut down, not rounded: 327 / 32767 is 0.998 of a step, still 0.
    EXPECT_EQ(driftPosition(driftValue(327)), 0);
    EXPECT_NEAR(driftValue(327), 0.00998f, 0.00001f);
    EXPECT_EQ(driftPosition(driftValue(16400)), 50);
    // The knob shows 50, yet the unrounded value, about 0.5005, already lets the busy group sound.
    EXPECT_GT(activityFactor(2, driftValue(16400)), 0.0f);

    EXPECT_EQ(firstOneShotWait(0), 100u);
    EXPECT_EQ(firstOneShotWait(199), 299u);
    EXPECT_EQ(firstOneShotWait(200), 100u);
    EXPECT_EQ(nextOneShotWait(499), 599u);
    // 32767 % 500 is 267, so the wait is 367 ticks.
    EXPECT_EQ(nextOneShotWait(32767), 100u + 32767u % 500u);
    EXPECT_EQ(nextDriftWait(1799), 2399u);
    EXPECT_EQ(nextDriftWait(1800), 600u);
}

TEST(RampStep, OnePercentOfTheDistance)
{
    float gain = 0.0f;
    gain = rampStep(gain, 1.0f, 100);
    EXPECT_FLOAT_EQ(gain, 0.01f);
    for (int tick = 2; tick <= 69; ++tick)
        gain = rampStep(gain, 1.0f, 100);
    // After 69 steps the gain is 1 - 0.99^69, about 0.5002; 68 steps would stay below one half.
    EXPECT_GT(gain, 0.5f);
    EXPECT_LT(gain, 0.51f);
    // A divisor of 1 covers the whole distance at once.
    EXPECT_EQ(rampStep(0.3f, 1.0f, 1), 1.0f);
    EXPECT_FLOAT_EQ(rampStep(1.0f, 0.0f, 100), 0.99f);
}

TEST(RandomDraw, UniformOverFifteenBits)
{
    RandomDraw random(12345);
    int seen[8] = {};
    int low = 32767, high = 0;
    for (int i = 0; i < 80000; ++i) {
        const int r = random.next();
        // Fatal checks, because a draw out of range would index outside the eight buckets below.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        low = std::min(low, r);
        high = std::max(high, r);
        ++seen[r / 4096];
    }
    EXPECT_LT(low, 20);
    EXPECT_GT(high, 32747);
    // 80000 draws over 8 buckets of 4096 values average 10000 each.
    for (int bucket : seen)
        EXPECT_NEAR(bucket, 10000, 600);
    // A copy draws exactly what the original will.
    RandomDraw copy = random;
    EXPECT_EQ(copy.next(), random.next());
}
}
