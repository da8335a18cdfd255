// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a frozen sound server by its mixer clock: it must stand still for
// the ticks and the real time both.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "audio/mixer_watch.h"

namespace {

using namespace std::chrono_literals;
using Clock = MixerWatch::Clock;

struct Look {
    std::int64_t mixerClock;
    std::uint32_t tick;
    Clock::duration at;  // since the first look
    bool stalled;
};

struct WatchCase {
    const char* name;
    std::vector<Look> looks;
};

class Watch : public testing::TestWithParam<WatchCase> {};

TEST_P(Watch, Looks)
{
    MixerWatch watch;
    const Clock::time_point start{};
    for (const Look& look : GetParam().looks)
        EXPECT_EQ(watch.stalled(look.mixerClock, look.tick, start + look.at), look.stalled)
            << "clock " << look.mixerClock << " at tick " << look.tick;
}

INSTANTIATE_TEST_SUITE_P(
    MixerWatch, Watch,
    testing::Values(
        WatchCase{"Moving", {{5, 1, 0s, false}, {6, 31, 3s, false}, {7, 100, 10s, false}}},
        WatchCase{"StillForTicksAndTime", {{5, 1, 0s, false}, {5, 30, 3s, false}, {5, 31, 3s, true}}},
        // A caller ticking faster than real time: many ticks, little time.
        WatchCase{"StillForTicksOnly", {{5, 1, 0s, false}, {5, 1000, 2999ms, false}, {5, 1001, 3s, true}}},
        // A timer held up: much time, few ticks.
        WatchCase{"StillForTimeOnly", {{5, 1, 0s, false}, {5, 30, 60s, false}, {5, 31, 60s, true}}},
        WatchCase{"MovingAgainStartsOver",
                  {{5, 1, 0s, false}, {5, 30, 2s, false}, {6, 31, 3s, false}, {6, 60, 5s, false}, {6, 61, 6s, true}}},
        WatchCase{"TickCounterWraps",
                  {{5, 0xFFFFFFF0u, 0s, false}, {5, 13, 3s, false}, {5, 14, 3s, true}}}),
    [](const testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

TEST(MixerWatch, RestartForgetsTheStillClock)
{
    MixerWatch watch;
    const Clock::time_point start{};
    EXPECT_FALSE(watch.stalled(5, 1, start));
    watch.restart();
    // The first look after a restart counts as the clock having just moved.
    EXPECT_FALSE(watch.stalled(5, 100, start + 10s));
    EXPECT_FALSE(watch.stalled(5, 129, start + 13s));
    EXPECT_TRUE(watch.stalled(5, 130, start + 13s));
}

} // namespace
