// SPDX-License-Identifier: GPL-3.0-or-later
// Listens to the sleep timer: the window's own timer runs a sleep timer that
// the test cuts short, OpenAL Soft's wave writer renders the output, and the
// test reads it back to hear the wind-down, the silence after it and Play at
// the master volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <wx/slider.h>

#include "listening_fixture.h"

namespace {

// What the listener was left at by one tick of the wind-down.
struct WindDownTick {
    std::uint32_t ticksLeft;
    float listenerGain;
};

float listenerGain()
{
    ALfloat value = -1.0f;
    alGetListenerf(AL_GAIN, &value);
    return value;
}

class ListeningToSleep : public ListeningTest {};

TEST_F(ListeningToSleep, WindDownStopAndPlayAsHeard)
{
    ASSERT_NO_FATAL_FAILURE(openToneWindow());

    // The tone at full level L, then at master volume 50.
    choose(0);
    moveSlider(window->intensitySlider, 100);  // full at once: the fade-in ends
    holdFor(5);
    moveSlider(window->masterSlider, 50);
    holdFor(5);

    // A sleep timer of 40 ticks, shorter than a minute, winds down over all
    // of it: every tick takes 1/40 of the master volume off the listener.
    constexpr std::uint32_t timerTicks = 40;
    window->engine.startSleepTimer(timerTicks);
    std::vector<WindDownTick> windDown;
    while (window->engine.sleepTimerRunning() && windDown.size() <= timerTicks) {
        waitForTick();
        windDown.push_back({window->engine.sleepTicksLeft, listenerGain()});
    }
    EXPECT_EQ(windDown.size(), timerTicks);
    EXPECT_FALSE(window->engine.playing);
    EXPECT_EQ(window->statusLine->GetValue(), "Stopped");
    EXPECT_EQ(window->masterSlider->GetValue(), 50) << "the knob stays where the person put it";
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    holdFor(5);

    play();
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    holdFor(5);
    Heard heard;
    ASSERT_NO_FATAL_FAILURE(listen(heard));

    for (std::size_t i = 0; i + 1 < windDown.size(); ++i) {
        const WindDownTick& t = windDown[i];
        EXPECT_EQ(t.ticksLeft, timerTicks - 1 - i);
        EXPECT_NEAR(t.listenerGain, 0.5f * static_cast<float>(t.ticksLeft) / timerTicks, 1e-6f)
            << t.ticksLeft << " ticks left";
    }

    // Sound until the timer's Stop, silence, and sound again after Play.
    ASSERT_EQ(heard.sounding.size(), 2u) << "expected sound until the timer stopped it, then silence, then Play";
    ASSERT_FALSE(heard.silences.empty());

    // Before the timer: L at master 100, then L/2 at master 50.
    const std::vector<Plateau>& before = heard.sounding[0];
    ASSERT_GE(before.size(), 3u);
    const double full = before[0].level;
    ASSERT_GT(full, 0.05) << "the full level is barely audible";
    EXPECT_NEAR(before[1].level / full, 0.5, 0.01) << "master volume 50";

    // The wind-down: every step heard is (L/2) x k/40 for a k that falls
    // from the top to the bottom. The renderer runs every 10 ms, so a step
    // it never rendered (two ticks between two of its runs) can be missing.
    std::printf("  k  heard/L  (L/2)k/40/L  heard for\n");
    int previous = static_cast<int>(timerTicks);
    int heardSteps = 0;
    for (std::size_t i = 2; i < before.size(); ++i) {
        const double ratio = before[i].level / full;
        const int k = static_cast<int>(std::lround(ratio * 2.0 * timerTicks));
        const double expected = 0.5 * k / timerTicks;
        std::printf("%3d  %7.4f  %11.4f  %6.0f ms\n", k, ratio, expected, heard.ms(before[i].length));
        EXPECT_NEAR(ratio, expected, 0.005 * expected + 2e-5) << "step " << i << " is no step of the wind-down";
        EXPECT_LT(k, previous) << "step " << i << " does not fall";
        if (i == 2) {
            EXPECT_GE(k, static_cast<int>(timerTicks) - 2) << "the wind-down did not start from the top";
        }
        previous = k;
        ++heardSteps;
    }
    EXPECT_GE(heardSteps, static_cast<int>(timerTicks) / 2) << "too few of the wind-down's steps were heard";
    EXPECT_LE(previous, 2) << "the sound stopped before the wind-down reached the bottom";

    // Then silence, and Play is heard at the master volume, L/2.
    const Plateau& silence = heard.silences.front();
    const Plateau& played = heard.sounding[1].front();
    std::printf("silence after the timer: %.0f ms; Play: %.4f L for %.0f ms\n", heard.ms(silence.length),
                played.level / full, heard.ms(played.length));
    EXPECT_GT(heard.ms(silence.length), 300.0) << "the silence after the timer is too short";
    EXPECT_EQ(heard.sounding[1].size(), 1u) << "the level changed after Play";
    EXPECT_NEAR(played.level / full, 0.5, 0.01) << "Play is not at the master volume";
}

} // namespace
