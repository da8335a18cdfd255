// SPDX-License-Identifier: GPL-3.0-or-later
// The window's status line while the sound server goes away and comes back,
// and when there is none at start: a private PulseAudio daemon, as in the
// engine's sound server tests, and the window's tick driven by the test
// every 20 ms of real time.
//
// OpenAL Soft picks its backend once per process, at its first call: the
// test without a server is not the first in this file (ctest runs every test
// in a process of its own anyway).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <memory>

#include "support/pulse_server.h"
#include "ui/ambience_fixture.h"

namespace {

using namespace std::chrono_literals;

class SoundServerWindow : public AmbienceTest {
protected:
    std::unique_ptr<PulseServer> server;

    void SetUp() override
    {
        AmbienceTest::SetUp();
        const std::string missing = PulseServer::missingPrograms();
        if (!missing.empty())
            GTEST_SKIP() << "needs " << missing << " (Debian: pulseaudio, pulseaudio-utils)";
        server = std::make_unique<PulseServer>(install.path() / "pulse");
        writeSound("sounds/a.wav", 2.0);
        writeAmbiences({{"a.txt", "sounds/a.wav:true:0:false:true\n"}});
    }

    void TearDown() override
    {
        // The window's last attempt at a device ends before it goes.
        if (window) {
            tickUntil([&] { return !window->engine.isReopening(); });
        }
        AmbienceTest::TearDown();
        // A closing left to finish alone ends before the process does, and
        // OpenAL Soft's teardown with it.
        if (server) {
            server->thaw();
            ::tickUntil([] {}, [] { return !AudioDevice::threadsStillWaiting(); }, 60s);
        }
    }

    bool tickUntil(const std::function<bool()>& condition)
    {
        return ::tickUntil(
            [this] {
                tick();
                pumpEvents();
            },
            condition, 60s);
    }

    bool shows(const char* text) const { return window->statusLine->GetValue() == text; }
};

TEST_F(SoundServerWindow, StatusLineFollowsTheServerGoingAndComingBack)
{
    ASSERT_TRUE(server->start()) << server->log();
    openQuietWindow();
    choose(0);
    EXPECT_TRUE(shows("Finished Loading Audio Data..."));

    server->kill();
    ASSERT_TRUE(tickUntil([&] { return shows(audioDeviceLostText); }));
    // A choice while the device is away loads, and then says so again.
    statusTexts.clear();
    choose(0);
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "1 of 1 loaded...", audioDeviceLostText}));
    EXPECT_TRUE(shows(audioDeviceLostText));

    ASSERT_TRUE(server->start()) << server->log();
    statusTexts.clear();
    ASSERT_TRUE(tickUntil([&] { return shows(audioDeviceBackText); })) << server->log();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"1 of 1 loaded...", audioDeviceBackText}));
    EXPECT_EQ(sourceState(0), AL_PLAYING);
}

// Stop, Play and closing the window in the first seconds of a freeze, before
// the device is given up: each answers at once, where a pause, resume or
// closing on the frozen server would wait some 30 s.
TEST_F(SoundServerWindow, StopPlayAndCloseInTheFirstSecondsOfAFreezeAnswerAtOnce)
{
    ASSERT_TRUE(server->start()) << server->log();
    openQuietWindow();
    choose(0);
    ASSERT_TRUE(tickUntil([&] { return server->recentLevel(200ms) > 0.01; })) << "nothing reached the server";

    server->freeze();
    const auto timed = [](const std::function<void()>& action) {
        const auto start = std::chrono::steady_clock::now();
        action();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    constexpr long atOnce = 3000;
    EXPECT_LT(timed([&] { stop(); }), atOnce) << "ms for Stop";
    EXPECT_TRUE(shows("Stopped"));
    EXPECT_LT(timed([&] { play(); }), atOnce) << "ms for Play";
    EXPECT_TRUE(shows("Playing"));
    EXPECT_LT(timed([&] { closeWindow(); }), atOnce) << "ms for closing the window";
    server->thaw();
}

// Not the first in the file: see the top.
TEST_F(SoundServerWindow, NoServerAtStartSaysThereIsNoDevice)
{
    openQuietWindow();
    EXPECT_FALSE(window->engine.audioDevice.isOpen());
    tick();
    EXPECT_TRUE(shows(noAudioDeviceText));

    statusTexts.clear();
    choose(0);
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "1 of 1 loaded...", noAudioDeviceText}));
    EXPECT_TRUE(shows(noAudioDeviceText)) << "not that the load is playing";
    play();
    stop();
    EXPECT_TRUE(shows("Stopped"));
}

} // namespace
