// SPDX-License-Identifier: GPL-3.0-or-later
// The sleep timer on the engine: the wind-down of the listener gain read back
// from OpenAL tick by tick, the Stop at its end, and what Stop, Play, a new
// ambience, the master volume, cancelling and restarting do to it.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/mix.h"
#include "engine_fixture.h"

namespace {
class SleepTimer : public EngineTest {
protected:
    // One looping sound that follows nothing and fades in with the ramp.
    void loadLoop()
    {
        writeSound("sounds/a.wav", 5.0);
        load("sounds/a.wav:false:0:false:true\n");
        statusTexts.clear();
    }

    static float listenerGain()
    {
        ALfloat value = -1.0f;
        alGetListenerf(AL_GAIN, &value);
        return value;
    }

    // Ticks until the timer has `left` ticks to go.
    void tickUntilLeft(std::uint32_t left)
    {
        ASSERT_GE(engine.sleepTicksLeft, left);
        tick(static_cast<int>(engine.sleepTicksLeft - left));
        ASSERT_EQ(engine.sleepTicksLeft, left);
    }

    void expectStoppedByTheTimer(float master)
    {
        EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"}));
        EXPECT_FALSE(engine.playing);
        EXPECT_FALSE(engine.oneShotsArmed);
        EXPECT_EQ(sourceState(0), AL_STOPPED);
        EXPECT_FALSE(engine.sleepTimerRunning());
        EXPECT_EQ(engine.sleepTimerTicks, 0u);
        EXPECT_FLOAT_EQ(listenerGain(), master) << "the listener is back at the master volume";
    }
};

TEST_F(SleepTimer, WindsDownOverTheLastMinuteThenStops)
{
    struct Case {
        std::uint32_t timerTicks;
        int master;
        std::uint32_t windDown;  // ticks over which the gain falls
    };
    const Case cases[] = {
        {700, 80, 600},  // the last minute of a longer timer
        {600, 100, 600}, // exactly a minute: it winds down from the start
        {40, 50, 40},    // a short timer winds down over all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timerTicks << " ticks at master " << c.master);
        loadLoop();
        engine.setMasterVolume(c.master);
        const float master = sliderValue(c.master);
        engine.startSleepTimer(c.timerTicks);
        EXPECT_TRUE(engine.sleepTimerRunning());
        EXPECT_EQ(engine.sleepTimerTicks, c.timerTicks);
        EXPECT_FLOAT_EQ(listenerGain(), master);

        // Before the wind-down the listener keeps the master volume.
        tickUntilLeft(c.windDown);
        EXPECT_FALSE(engine.sleepWindingDown());
        EXPECT_FLOAT_EQ(listenerGain(), master) << "the start of the wind-down";

        // Then it falls in a straight line, one step a tick, while the voices
        // go on with their own ramps and the scheduler with its ticks.
        const std::uint32_t tickBefore = engine.tickCount;
        float previous = listenerGain();
        for (std::uint32_t left = c.windDown - 1; left >= 1; --left) {
            tick();
            ASSERT_EQ(engine.sleepTicksLeft, left);
            const float expected = master * static_cast<float>(left) / static_cast<float>(c.windDown);
            ASSERT_NEAR(listenerGain(), expected, 1e-6f) << left << " ticks left";
            ASSERT_LT(listenerGain(), previous);
            previous = listenerGain();
            ASSERT_TRUE(engine.playing) << left << " ticks left";
            ASSERT_TRUE(engine.sleepWindingDown());
        }
        EXPECT_EQ(engine.tickCount, tickBefore + c.windDown - 1);
        EXPECT_EQ(sourceState(0), AL_PLAYING);
        EXPECT_TRUE(statusTexts.empty());
        const float voiceGain = gain(0);
        EXPECT_NEAR(voiceGain, 1.0f - std::pow(0.99f, static_cast<float>(c.timerTicks - 1)), 1e-3f)
            << "the fade-in ramp ran on untouched";

        // The last tick: the Stop button's Stop, and the master volume back.
        tick();
        expectStoppedByTheTimer(master);
        EXPECT_EQ(gain(0), voiceGain) << "the voices keep their gains";

        // Play is heard at the master volume, and nothing stops it again.
        EXPECT_EQ(engine.play(), PlayResult::Started);
        EXPECT_EQ(sourceState(0), AL_PLAYING);
        EXPECT_FLOAT_EQ(listenerGain(), master);
        tick(700);
        EXPECT_TRUE(engine.playing);
        EXPECT_FLOAT_EQ(listenerGain(), master);
        EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"}));
        engine.setMasterVolume(100);
    }
}

TEST_F(SleepTimer, StartMiddleAndEndOfTheLastMinute)
{
    loadLoop();
    engine.setMasterVolume(60);
    engine.startSleepTimer(9000);  // the menu's 15 minutes
    tickUntilLeft(600);
    EXPECT_FLOAT_EQ(listenerGain(), 0.6f) << "start";
    tickUntilLeft(300);
    EXPECT_FLOAT_EQ(listenerGain(), 0.3f) << "middle";
    tickUntilLeft(1);
    EXPECT_FLOAT_EQ(listenerGain(), 0.6f / 600) << "end";
    EXPECT_TRUE(statusTexts.empty());
    tick();
    expectStoppedByTheTimer(0.6f);
}

TEST_F(SleepTimer, CountsWhileStoppedAndThroughANewAmbience)
{
    // Started with nothing loaded, it counts all the same.
    engine.startSleepTimer(1000);
    tick(100);
    EXPECT_EQ(engine.sleepTicksLeft, 900u);

    loadLoop();
    EXPECT_EQ(engine.sleepTicksLeft, 900u) << "an ambience load keeps the timer";
    tick(100);
    engine.stop();
    EXPECT_TRUE(engine.sleepTimerRunning()) << "a Stop before the wind-down keeps it";
    EXPECT_EQ(engine.sleepTicksLeft, 800u);
    tick(100);
    EXPECT_EQ(engine.sleepTicksLeft, 700u) << "stopped, it counts on";

    // The wind-down runs on the listener while stopped, and Play in the
    // middle of it is heard at the wound-down level.
    tickUntilLeft(300);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    EXPECT_EQ(engine.play(), PlayResult::Started);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    tick();
    EXPECT_FLOAT_EQ(listenerGain(), 299.0f / 600);

    // A new ambience in the wind-down goes on winding down.
    load("sounds/a.wav:false:0:false:true\n");
    statusTexts.clear();
    EXPECT_EQ(engine.sleepTicksLeft, 299u);
    EXPECT_TRUE(engine.sleepWindingDown());
    tickUntilLeft(1);
    tick();
    expectStoppedByTheTimer(1.0f);
}

TEST_F(SleepTimer, StopDuringTheWindDownEndsIt)
{
    loadLoop();
    engine.setMasterVolume(70);
    engine.startSleepTimer(700);
    tickUntilLeft(300);
    EXPECT_FLOAT_EQ(listenerGain(), 0.35f);

    engine.stop();
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"}));
    EXPECT_FALSE(engine.sleepTimerRunning());
    EXPECT_FALSE(engine.sleepWindingDown());
    EXPECT_FLOAT_EQ(listenerGain(), 0.7f);

    tick(1000);
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"})) << "no second Stop from the timer";
    EXPECT_EQ(engine.play(), PlayResult::Started);
    EXPECT_FLOAT_EQ(listenerGain(), 0.7f);
}

TEST_F(SleepTimer, CancelAndRestart)
{
    struct Case {
        const char* what;
        std::uint32_t leftWhenChanged;
    };
    const Case cases[] = {{"before the wind-down", 650}, {"in the wind-down", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadLoop();
        engine.setMasterVolume(90);

        // Cancelled: the sound comes back to the master volume and plays on.
        engine.startSleepTimer(700);
        tickUntilLeft(c.leftWhenChanged);
        engine.cancelSleepTimer();
        EXPECT_FALSE(engine.sleepTimerRunning());
        EXPECT_EQ(engine.sleepTimerTicks, 0u);
        EXPECT_FLOAT_EQ(listenerGain(), 0.9f);
        tick(1000);
        EXPECT_TRUE(engine.playing);
        EXPECT_FLOAT_EQ(listenerGain(), 0.9f);
        EXPECT_TRUE(statusTexts.empty());

        // Restarted: the whole length again from now, at the master volume.
        engine.startSleepTimer(700);
        tickUntilLeft(c.leftWhenChanged);
        engine.startSleepTimer(700);
        EXPECT_EQ(engine.sleepTicksLeft, 700u);
        EXPECT_FLOAT_EQ(listenerGain(), 0.9f);
        tick(699);
        EXPECT_TRUE(engine.playing);
        EXPECT_TRUE(statusTexts.empty());
        EXPECT_FLOAT_EQ(listenerGain(), 0.9f / 600);
        tick();
        expectStoppedByTheTimer(0.9f);
        statusTexts.clear();
    }
}

TEST_F(SleepTimer, MasterVolumeInTheWindDownScalesIt)
{
    loadLoop();
    engine.startSleepTimer(700);
    tickUntilLeft(300);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    engine.setMasterVolume(40);
    EXPECT_EQ(engine.masterPosition, 40);
    EXPECT_FLOAT_EQ(listenerGain(), 0.2f) << "the wind-down goes on from the new master volume";
    tick();
    EXPECT_FLOAT_EQ(listenerGain(), 0.4f * 299 / 600);
    engine.setMasterVolume(0);
    tick();
    EXPECT_EQ(listenerGain(), 0.0f);
    engine.setMasterVolume(80);
    tickUntilLeft(0);
    expectStoppedByTheTimer(0.8f);
}
} // namespace
