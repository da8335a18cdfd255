// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs: many reloads leave nothing behind, and the scheduler keeps its
// timing when the tick counter wraps.
#include <gtest/gtest.h>

#include <string>

#include "robustness_fixture.h"
#include "support/ogg_fixture.h"
#include "support/process_usage.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro of its own and Clang through __has_feature, so both
// are asked. The memory limit below depends on the answer.
#define QUENVALE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENVALE_UNDER_ASAN 1
#endif
#endif

namespace {

class LongRun : public RobustnessTest {};

TEST_F(LongRun, ReloadsLeaveAudioObjectsAndMemoryFlat)
{
    writeSound("sounds/a.wav", 0.3);
    writeSound("sounds/b.wav", 0.2);
    install.write("sounds/c.ogg", fixture::oggVorbisTones(2, 22050, 6000));
    install.write("images/p.jpg", solidJpeg(200, 106, {30, 90, 30}));
    // The first list names c.ogg twice and a file that was not written, so repeated sounds and a
    // failed load are part of the run.
    writeAmbiences({{"a.txt", "image=images/p.jpg\n"
                              "sounds/a.wav:true:0:false:true\nsounds/b.wav:false:1:true:false\n"
                              "sounds/c.ogg:false:2:false:true\nsounds/c.ogg:true:0:true:false\n"
                              "sounds/missing.wav:false:0:false:true\n"},
                    {"b.txt", "sounds/c.ogg:false:0:false:true\nsounds/a.wav:false:2:true:false\n"}});
    openQuietWindow();
    window->engine.setIntensityAuto(true);
    window->engine.setActivityAuto(true);

    // One reload: choose an ambience, play a little of it, stop and play.
    auto reload = [this](int n) {
        chooseQuietly(n % 2);
        tick(20);
        stop();
        play();
    };
    // One-time costs such as filled caches fall into these 20 reloads, so the figures taken next
    // are a fair base for the other 180.
    for (int n = 0; n < 20; ++n)
        reload(n);
    const auto objectsAfterWarmUp = liveAudioObjects();
    const long rssAfterWarmUp = residentKiB();
    ASSERT_GT(rssAfterWarmUp, 0);

    for (int n = 20; n < 200; ++n)
        reload(n);
    EXPECT_EQ(liveAudioObjects(), objectsAfterWarmUp);
    // The last reload was n = 199, and 199 % 2 = 1 chose b.txt with its two entries. The warm-up
    // ended on n = 19, the same ambience, so the two counts can be compared.
    EXPECT_EQ(liveAudioObjects(), std::make_pair(2, 2));
    const long rssAtEnd = residentKiB();
    std::printf("resident memory after 20 reloads: %ld KiB, after 200: %ld KiB (%+ld KiB)\n",
                rssAfterWarmUp, rssAtEnd, rssAtEnd - rssAfterWarmUp);
#ifndef QUENVALE_UNDER_ASAN
    // AddressSanitizer keeps freed memory back for a while, so resident memory can grow there
    // without a leak.
    EXPECT_LT(rssAtEnd - rssAfterWarmUp, 8 * 1024) << "memory grows with every reload";
#endif
    expectAlive();
}

TEST_F(LongRun, SchedulerKeepsTimeAcrossTheTickWrap)
{
    writeSound("sounds/shot.wav", 0.5);
    writeAmbiences({{"a.txt", "sounds/shot.wav:false:0:true:false\n"}});
    openQuietWindow();

    // Pointers to members let the same loop drive three schedules that differ only in which Engine
    // fields they use.
    struct Timer {
        const char* name;
        bool Engine::*armed;
        std::uint32_t Engine::*last;
        std::uint32_t Engine::*interval;
    };
    const Timer timers[] = {
        {"one-shot retrigger", &Engine::oneShotsArmed, &Engine::lastOneShotTick,
         &Engine::oneShotInterval},
        {"intensity drift", &Engine::intensityAuto, &Engine::lastIntensityDriftTick,
         &Engine::intensityDriftInterval},
        {"activity drift", &Engine::activityAuto, &Engine::lastActivityDriftTick,
         &Engine::activityDriftInterval},
    };
    // With a wait of 100, an event last seen at top - 50 is due at tick 49, since the sum wraps
    // modulo 2^32. From top it is due at 99, and from 0 at 100 without a wrap.
    constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    // Where the last event was, relative to the wrap: the wait crosses it
    // early, in the middle, late, or starts exactly on it.
    const std::uint32_t starts[] = {top - 2, top - 50, top - 98, top, 0};

    for (const Timer& timer : timers) {
        for (std::uint32_t start : starts) {
            SCOPED_TRACE(std::string(timer.name) + " from " + std::to_string(start));
            chooseQuietly(0);
            stop();
            alSourceStop(window->engine.sources[0]);
            window->engine.playing = true;
            // Only the timer under test stays armed, so no other one can act during the count.
            window->engine.oneShotsArmed = window->engine.intensityAuto = window->engine.activityAuto = false;
            window->engine.*timer.armed = true;
            window->engine.*timer.last = start;
            window->engine.*timer.interval = 100;
            window->engine.tickCount = start;

            // Two events in a row: the one set up here, then the one after
            // the wait the scheduler drew itself.
            for (int event = 0; event < 2; ++event) {
                // Read afresh for each event: in the second round these are the values the
                // scheduler stored when the first one fired.
                const std::uint32_t last = window->engine.*timer.last;
                const std::uint32_t interval = window->engine.*timer.interval;
                std::uint32_t waited = 0;
                // The bound allows one tick more than the interval, so an event that is late ends
                // with waited = interval + 1 and fails below instead of looping on.
                while (window->engine.*timer.last == last && waited <= interval) {
                    // Silencing the voice before each tick means that a playing source after the
                    // loop was started by the tick that was due.
                    if (timer.armed == &Engine::oneShotsArmed)
                        alSourceStop(window->engine.sources[0]);
                    tick();
                    ++waited;
                }
                EXPECT_EQ(waited, interval) << "event " << event;
                EXPECT_EQ(window->engine.*timer.last, static_cast<std::uint32_t>(last + interval));
                EXPECT_EQ(window->engine.tickCount, static_cast<std::uint32_t>(last + interval));
                if (timer.armed == &Engine::oneShotsArmed) {
                    EXPECT_EQ(sourceState(0), AL_PLAYING) << "the one-shot plays when due";
                }
            }
        }
    }
    expectAlive();
}

} // namespace
