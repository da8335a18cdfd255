// SPDX-License-Identifier: GPL-3.0-or-later
// The built player on a private PulseAudio daemon that freezes (SIGSTOP)
// while it plays, as a person at a desktop meets it: the media controls
// answer at once, and the player ends soon after it is told to, although
// the server never answers the closing of its device. The player runs on
// the test's own session bus (dbus-run-session) and is called with gdbus.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/jpeg_fixture.h"
#include "support/pulse_server.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"
#include "ui/mpris_client.h"

using namespace e2e;
using mpris::playerInterface;
using mpris::rootInterface;

namespace {

using Clock = std::chrono::steady_clock;

// Far below the 30 s that a call waiting on the frozen server takes.
constexpr std::chrono::milliseconds atOnce = 3s;
// How soon the player must be gone once told to close.
constexpr std::chrono::milliseconds promptly = 5s;

struct FreezeCase {
    const char* name;
    bool stopAndPlay;  // Stop and Play from the desktop's controls after the freeze
};

void PrintTo(const FreezeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlayerOnAFrozenServer : public testing::TestWithParam<FreezeCase> {
protected:
    TempDir install;
    TempDir scratch;
    XSession x;
    mpris::Client bus{scratch.path(), [] {}};
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<ChildProcess> player;

    void SetUp() override
    {
        const std::string missing = PulseServer::missingPrograms();
        if (!missing.empty())
            GTEST_SKIP() << "needs " << missing << " (Debian: pulseaudio, pulseaudio-utils)";
        std::vector<std::int16_t> tone(22050);
        for (std::size_t n = 0; n < tone.size(); ++n)
            tone[n] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(n * 2.0 * 3.14159265358979 / 50.0)));
        install.write("sounds/tone.wav", fixture::wavPcm16(1, 22050, tone));
        install.write("data/descriptor.lst", "Tone:tone.txt\n");
        install.write("data/tone.txt", "sounds/tone.wav:true:0:false:true\n");
        install.write("images/ocean_image.jpg", solidJpeg(402, 302, {20, 60, 90}));
        install.write("images/stopbutton.jpg", solidJpeg(32, 32, {200, 40, 40}));
        install.write("images/playbutton.jpg", solidJpeg(32, 32, {40, 200, 40}));
        install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
        server = std::make_unique<PulseServer>(scratch.path() / "pulse");
        ASSERT_TRUE(server->start()) << server->log();
    }

    void TearDown() override
    {
        if (server)
            server->thaw();
    }

    std::string log() const { return readBack(scratch.path() / "player.log"); }

    std::chrono::milliseconds timedCall(const std::string& interface, const std::string& method)
    {
        const auto start = Clock::now();
        const mpris::Reply reply = bus.call(interface, method);
        EXPECT_TRUE(reply.ok) << method << ": " << reply.text;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
};

TEST_P(PlayerOnAFrozenServer, AnswersAtOnceAndEndsPromptly)
{
    player = std::make_unique<ChildProcess>(
        std::vector<std::string>{QUENVALE_PLAYER}, install.path(), scratch.path() / "player.log",
        // The audio library's errors on, as a person has them.
        std::vector<std::string>{"HOME=" + install.path().string(), "ALSOFT_DRIVERS=pulse", "ALSOFT_LOGLEVEL=1"});
    ASSERT_NE(x.waitForWindow(player->pid(), "Quenvale 1.01"), 0u) << log();
    ASSERT_TRUE(eventually([&] { return bus.nameOwned(); })) << log();
    bus.call(playerInterface, "Next");
    ASSERT_TRUE(eventually([&] { return bus.get(playerInterface, "CanPlay").text == "true"; })) << "nothing loaded";
    bus.call(playerInterface, "Play");
    ASSERT_TRUE(eventually([&] { return bus.get(playerInterface, "PlaybackStatus").text == "'Playing'"; }));
    ASSERT_TRUE(eventually([&] { return server->recentLevel(200ms) > 0.05; })) << "the tone never reached the server";

    server->freeze();
    if (GetParam().stopAndPlay) {
        EXPECT_LT(timedCall(playerInterface, "Stop").count(), atOnce.count()) << "ms for Stop";
        EXPECT_LT(timedCall(playerInterface, "Play").count(), atOnce.count()) << "ms for Play";
        const auto start = Clock::now();
        EXPECT_EQ(bus.get(playerInterface, "PlaybackStatus").text, "'Playing'");
        EXPECT_LT(Clock::now() - start, atOnce);
    }

    const auto told = Clock::now();
    const mpris::Reply quit = bus.call(rootInterface, "Quit");
    EXPECT_TRUE(quit.ok) << quit.text;
    const std::optional<int> status = player->waitForExit(30s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - told);
    ASSERT_TRUE(status) << "the player is still running 30 s after Quit";
    EXPECT_LT(took.count(), promptly.count()) << "ms from Quit to the player's end";
    EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(log().find("AL lib"), std::string::npos) << "the audio library's teardown complained:\n" << log();
}

INSTANTIATE_TEST_SUITE_P(SoundServer, PlayerOnAFrozenServer,
                         testing::Values(FreezeCase{"QuitWhilePlaying", false}, FreezeCase{"StopPlayQuit", true}),
                         [](const testing::TestParamInfo<FreezeCase>& info) { return info.param.name; });

} // namespace
