// SPDX-License-Identifier: GPL-3.0-or-later
// Listens to the player: OpenAL Soft's wave writer renders the window's real
// output into a file (see listening.cmake), and the test reads the file back
// to hear the fade-in, Stop, Play and the master volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/slider.h>

#include "listening_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the window did at one scheduler tick, read back from OpenAL.
struct TickRecord {
    Clock::time_point at;
    std::uint32_t ticks;  // since the ambience was chosen
    float gain;
};

double fadeIn(double ticks) { return 1.0 - std::pow(0.99, ticks); }

class Listening : public ListeningTest {
protected:
    std::uint32_t chosenAtTick = 0;

    // Waits for the window's own timer to tick once more, and records it.
    TickRecord recordTick()
    {
        waitForTick();
        return {Clock::now(), window->engine.tickCount - chosenAtTick, gain(0)};
    }
};

TEST_F(Listening, FadeInStopPlayAndMasterVolumeAsHeard)
{
    ASSERT_NO_FATAL_FAILURE(openToneWindow());

    // The fade-in: the real timer drives the ramp; every tick is recorded
    // with the gain OpenAL reports afterwards.
    choose(0);
    chosenAtTick = window->engine.tickCount;
    ASSERT_EQ(window->engine.sources.size(), 1u);
    EXPECT_EQ(gain(0), 0.0f);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    std::vector<TickRecord> ramp;
    while (ramp.empty() || ramp.back().ticks < 25)
        ramp.push_back(recordTick());

    const auto fullAt = Clock::now();
    moveSlider(window->intensitySlider, 100);
    EXPECT_EQ(gain(0), 1.0f);
    holdFor(5);
    EXPECT_EQ(gain(0), 1.0f) << "the intensity ends the ramp";

    const auto stopAt = Clock::now();
    stop();
    EXPECT_EQ(sourceState(0), AL_STOPPED);
    holdFor(5);

    const auto playAt = Clock::now();
    play();
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    holdFor(5);

    const auto muteAt = Clock::now();
    moveSlider(window->masterSlider, 0);
    ALfloat listenerGain = -1.0f;
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 0.0f);
    holdFor(5);

    const auto unmuteAt = Clock::now();
    moveSlider(window->masterSlider, 100);
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 1.0f);
    holdFor(5);

    // An ambience whose description cannot be read changes nothing that plays.
    const auto unreadableAt = Clock::now();
    testing::internal::CaptureStderr();
    choose(1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(window->statusLine->GetValue(), "Could not read Ambience 1");
    holdFor(5);
    const auto closeAt = Clock::now();
    Heard heard;
    ASSERT_NO_FATAL_FAILURE(listen(heard));

    // The gains the scheduler set, tick by tick.
    for (const TickRecord& tick : ramp)
        EXPECT_NEAR(tick.gain, fadeIn(tick.ticks), 1e-4) << "after tick " << tick.ticks;

    // Silence before the choice, the fade-in one step per tick, the full
    // level, and then silence (Stop), sound (Play), silence (master 0) and
    // sound (master 100), in that order.
    const std::vector<std::vector<Plateau>>& sounding = heard.sounding;
    const std::vector<Plateau>& silences = heard.silences;
    auto ms = [&](long frames) { return heard.ms(frames); };
    auto clockMs = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };

    ASSERT_GE(sounding.size(), 3u)
        << "expected sound until Stop, then silence, sound after Play, silence at master volume 0 "
           "and sound at master volume 100 on through an unreadable choice";
    EXPECT_EQ(sounding.size(), 3u);
    ASSERT_GE(silences.size(), 2u);

    const std::vector<Plateau>& fade = sounding[0];
    ASSERT_GE(fade.size(), 2u) << "no fade-in before the full level";
    const double full = fade.back().level;  // L: gain 1.0 from the intensity slider
    std::printf("full level L = %.4f RMS (the tone's RMS is %.4f before panning), heard %.0f ms "
                "(%.0f ms on the clock)\n",
                full, toneAmplitude / std::sqrt(2.0), ms(fade.back().length), clockMs(fullAt, stopAt));
    std::printf("Stop: RMS %.6f for %.0f ms (%.0f ms on the clock)\n", silences[0].level,
                ms(silences[0].length), clockMs(stopAt, playAt));
    std::printf("Play: %.4f L for %.0f ms (%.0f ms on the clock)\n", sounding[1].front().level / full,
                ms(sounding[1].front().length), clockMs(playAt, muteAt));
    std::printf("master 0: RMS %.6f for %.0f ms (%.0f ms on the clock)\n", silences[1].level,
                ms(silences[1].length), clockMs(muteAt, unmuteAt));
    std::printf("master 100, then an unreadable choice: %.4f L for %.0f ms (%.0f ms on the clock, "
                "the choice %.0f ms in)\n",
                sounding[2].front().level / full, ms(sounding[2].front().length), clockMs(unmuteAt, closeAt),
                clockMs(unmuteAt, unreadableAt));

    ASSERT_GT(full, 0.05) << "the full level is barely audible";
    EXPECT_EQ(sounding[1].size(), 1u) << "the level changed after Play";
    EXPECT_NEAR(sounding[1].front().level / full, 1.0, 0.02) << "Play does not bring back the level";
    EXPECT_EQ(sounding[2].size(), 1u)
        << "the level changed after master volume 100 or the unreadable choice";
    EXPECT_NEAR(sounding[2].front().level / full, 1.0, 0.02)
        << "master volume 100 does not restore the level";

    // The fade-in: every step heard is L x (1 - 0.99^t) for a tick t, the
    // steps come in order from the first tick, and they go on until the
    // intensity slider ends the ramp. The renderer runs every 10 ms, so a
    // step it never rendered (the last one, set just before the slider
    // moved, or two ticks between two of its runs) can be missing.
    const std::uint32_t lastTick = ramp.back().ticks;
    std::printf("tick  gain read  1-0.99^t  heard/L  heard for\n");
    int previous = 0;
    int heardSteps = 0;
    for (std::size_t i = 0; i + 1 < fade.size(); ++i) {
        const double ratio = fade[i].level / full;
        const int t = static_cast<int>(std::lround(std::log(1.0 - ratio) / std::log(0.99)));
        const auto read = std::find_if(ramp.begin(), ramp.end(),
                                       [&](const TickRecord& r) { return static_cast<int>(r.ticks) == t; });
        std::printf("%4d  %9s  %8.4f  %7.4f  %6.0f ms\n", t,
                    read == ramp.end() ? "-" : std::to_string(read->gain).substr(0, 6).c_str(), fadeIn(t),
                    ratio, ms(fade[i].length));
        EXPECT_NEAR(ratio, fadeIn(t), 0.005 * fadeIn(t) + 2e-5)
            << "step " << i << " is no step of the fade-in";
        EXPECT_GT(t, previous) << "step " << i << " does not rise";
        EXPECT_LE(t, static_cast<int>(lastTick)) << "step " << i << " is ahead of the ticks";
        if (i == 0) {
            EXPECT_EQ(t, 1) << "the first sound is not the first tick's gain";
        }
        previous = t;
        ++heardSteps;
    }
    EXPECT_GE(previous, static_cast<int>(lastTick) - 2) << "the fade-in stopped early";
    EXPECT_GE(heardSteps, static_cast<int>(lastTick) / 2) << "too few of the fade-in's steps were heard";
}

} // namespace
