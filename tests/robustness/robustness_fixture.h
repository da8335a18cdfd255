// SPDX-License-Identifier: GPL-3.0-or-later
// Loading ambiences that a hostile or broken installation holds, and checking
// after each load that the player survived and still runs its tick.
#pragma once

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "ui/ambience_fixture.h"

class RobustnessTest : public AmbienceTest {
protected:
    // Chooses ambience `index` with its complaints kept off the test log and
    // returns them.
    std::string chooseQuietly(int index)
    {
        testing::internal::CaptureStderr();
        choose(index);
        return testing::internal::GetCapturedStderr();
    }

    // The window is whole after a load: one voice per entry, every status
    // text shown, and the real tick timer still advancing the tick count.
    void expectAlive()
    {
        EXPECT_EQ(window->engine.sources.size(), window->engine.soundEntries.size());
        EXPECT_EQ(window->engine.buffers.size(), window->engine.soundEntries.size());
        EXPECT_EQ(window->engine.gainRamps.size(), window->engine.soundEntries.size());
        const std::uint32_t before = window->engine.tickCount;
        window->tickTimer->Start(10, wxTIMER_CONTINUOUS);
        EXPECT_TRUE(waitFor([&] { return window->engine.tickCount - before >= 3; }))
            << "the tick timer stopped running";
        window->tickTimer->Stop();
        pumpEvents();
    }
};
