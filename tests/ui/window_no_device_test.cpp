// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with no usable audio device: OpenAL Soft is offered only a backend
// that it does not have (ALSOFT_DRIVERS, set for this program by CMake), so
// the window opens no device. The player runs on without sound: the window
// comes up, loads finish saying there is no audio device, every control
// works, and nothing opens a dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include <AL/alc.h>
#include <wx/toplevel.h>

#include "ui/ambience_fixture.h"
#include "support/ogg_fixture.h"

namespace {

class WithoutAnAudioDevice : public AmbienceTest {};

TEST_F(WithoutAnAudioDevice, WindowComesUpAndLoadsFinish)
{
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    ASSERT_NE(drivers, nullptr);
    ASSERT_STREQ(drivers, QUENVALE_NO_SUCH_BACKEND) << "run with ALSOFT_DRIVERS=" QUENVALE_NO_SUCH_BACKEND;

    writeSound("sounds/wind.wav", 1.0);
    install.write("sounds/sea.ogg", fixture::oggVorbisTones(2, 44100, 20000));
    writeAmbiences({{"coast.txt", "sounds/sea.ogg:true:0:false:true\nsounds/wind.wav:false:1:false:true\n"
                                  "sounds/wind.wav:false:0:true:false\n"},
                    {"sea.txt", "sounds/sea.ogg:true:0:false:true\n"}});
    openQuietWindow();
    EXPECT_TRUE(window->IsShownOnScreen());
    ASSERT_FALSE(window->engine.audioDevice.isOpen()) << "a device opened: this shows nothing";
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    choose(0);
    ASSERT_FALSE(statusTexts.empty());
    EXPECT_EQ(statusTexts.back(), "No Audio Device") << "nothing pretends to play";
    EXPECT_TRUE(window->engine.loaded);
    EXPECT_TRUE(window->engine.playing);
    EXPECT_TRUE(window->engine.sources.empty()) << "the voices come with a device";

    // Everything the person can do, with nothing to hear.
    tick(700);  // past the one-shots' retrigger and the drifts' first waits
    window->intensityAutoBox->SetValue(true);
    sendCommand(wxEVT_CHECKBOX, ID_INTENSITY_AUTO, 1);
    window->activityAutoBox->SetValue(true);
    sendCommand(wxEVT_CHECKBOX, ID_ACTIVITY_AUTO, 1);
    tick(700);
    moveSlider(window->masterSlider, 40);
    stop();
    EXPECT_EQ(statusTexts.back(), "Stopped");
    play();
    EXPECT_TRUE(window->engine.playing);
    statusTexts.clear();
    choose(1);
    ASSERT_FALSE(statusTexts.empty());
    EXPECT_EQ(statusTexts.back(), "No Audio Device");
    EXPECT_EQ(window->engine.soundEntries.size(), 1u);
    tick(100);
    pumpEvents();

    EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u) << "a window besides the player's opened";
}

} // namespace
