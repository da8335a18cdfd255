// SPDX-License-Identifier: GPL-3.0-or-later
// The built player's media controls, as a desktop sees them: the player
// started as its users start it, on the test's own session bus (the test runs
// under dbus-run-session) or with none, and called with gdbus. How the window
// follows each call is checked in mpris_window_test; here, what only the
// whole program shows: that the application offers the controls at all, that
// Quit ends it, that Raise brings back an iconic window under a window
// manager, and what it says without a bus.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"
#include "ui/mpris_client.h"

using namespace e2e;
using mpris::playerInterface;
using mpris::rootInterface;

namespace {

const std::string title = "Quenvale 1.01";
// The WM_STATE values a window manager sets on a window shown normally and on a minimized one.
constexpr long normalState = 1, iconicState = 3;

class PlayerOnTheBus : public testing::Test {
protected:
    TempDir install;
    TempDir scratch;
    XSession x;
    // Nothing to pump: the player is a process of its own and runs its own event loop. The client
    // writes its logs to scratch, which therefore has to be declared before it.
    mpris::Client bus{scratch.path(), [] {}};
    std::unique_ptr<ChildProcess> player;
    XID window = 0;

    void SetUp() override
    {
        install.write("sounds/a.wav", fixture::wavPcm16Ramps(1, 22050, 11025));
        // The order matters to the tests: Brook is first and Rain last, so Next with nothing
        // loaded gives Brook, and Previous from Brook wraps round to Rain. Only Brook names a
        // picture, which its artUrl needs.
        install.write("data/descriptor.lst", "Brook:brook.txt\nRain:rain.txt\n");
        install.write("data/brook.txt", "image=images/brook.jpg\nsounds/a.wav:true:0:false:true\n");
        install.write("data/rain.txt", "sounds/a.wav:true:0:false:true\n");
        install.write("images/brook.jpg", solidJpeg(200, 106, {60, 120, 200}));
        install.write("images/ocean_image.jpg", solidJpeg(402, 302, {20, 60, 90}));
        install.write("images/stopbutton.jpg", solidJpeg(32, 32, {200, 40, 40}));
        install.write("images/playbutton.jpg", solidJpeg(32, 32, {40, 200, 40}));
        install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
    }

    void startPlayer(std::vector<std::string> environment = {})
    {
        // HOME too: the player writes its configuration entry there.
        environment.push_back("HOME=" + install.path().string());
        player = std::make_unique<ChildProcess>(std::vector<std::string>{QUENVALE_PLAYER}, install.path(),
                                                scratch.path() / "player.log", environment);
        window = x.waitForWindow(player->pid(), title);
        // A failed ASSERT returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_NE(window, 0u) << "no window titled " << title << "; the player said:\n" << log();
    }

    void startPlayerOnTheBus()
    {
        ASSERT_NO_FATAL_FAILURE(startPlayer());
        // The window can be there before the name is owned, and a call made in between could fail,
        // so both are waited for.
        ASSERT_TRUE(eventually([&] { return bus.nameOwned(); })) << "the player said:\n" << log();
    }

    std::string log() const { return readBack(scratch.path() / "player.log"); }

    std::string get(const std::string& property, const std::string& interface = playerInterface)
    {
        const mpris::Reply reply = bus.get(interface, property);
        // A failed call does not end the test; the error text is returned and shows up in the
        // caller's comparison too.
        EXPECT_TRUE(reply.ok) << property << ": " << reply.text;
        return reply.text;
    }

    void call(const std::string& method, const std::string& interface = playerInterface)
    {
        const mpris::Reply reply = bus.call(interface, method);
        EXPECT_TRUE(reply.ok) << method << ": " << reply.text;
    }

    void expectExitedCleanly()
    {
        const std::optional<int> status = player->waitForExit();
        // Has to be an ASSERT, since the lines after it dereference the status.
        ASSERT_TRUE(status) << "the player is still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
};

TEST_F(PlayerOnTheBus, ServesTheControlsUntilQuit)
{
    ASSERT_NO_FATAL_FAILURE(startPlayerOnTheBus());
    EXPECT_EQ(get("Identity", rootInterface), "'Quenvale'");
    EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");

    // Stopped, Next loads the first ambience and stays stopped; Play plays it.
    call("Next");
    std::string metadata;
    // Next is answered before the ambience has loaded, so the metadata is polled. The last value
    // seen is kept for the failure message.
    EXPECT_TRUE(eventually([&] { return (metadata = get("Metadata")).find("'xesam:title': <'Brook'>") != std::string::npos; }))
        << metadata;
    EXPECT_NE(metadata.find("'mpris:artUrl': <'file:///"), std::string::npos) << metadata;
    EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");
    call("Play");
    // Read without waiting: the new state has to show by the time the call has been answered.
    EXPECT_EQ(get("PlaybackStatus"), "'Playing'");
    EXPECT_TRUE(bus.set(playerInterface, "Volume", "0.3").ok);
    // Exact comparison works because the knob has a position for 0.3: 30 of 100, and 30 / 100.0 is
    // the same double as 0.3. gdbus prints enough digits for stod to get it back.
    EXPECT_EQ(std::stod(get("Volume")), 0.3);
    call("Previous");
    // Playback goes on through the change of ambience, which is why the PlayPause that follows
    // stops it.
    EXPECT_TRUE(eventually([&] { return get("Metadata").find("'xesam:title': <'Rain'>") != std::string::npos; }));
    call("PlayPause");
    EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");

    // Called directly for a message of its own: the reply has to leave the player before the
    // process ends.
    const mpris::Reply quit = bus.call(rootInterface, "Quit");
    EXPECT_TRUE(quit.ok) << "the reply to Quit was lost: " << quit.text;
    expectExitedCleanly();
    EXPECT_TRUE(x.viewableWindowsOf(player->pid()).empty());
    EXPECT_FALSE(bus.nameOwned());
    // Checked after the exit, so it covers everything printed from start to shutdown.
    EXPECT_EQ(log(), "") << "the player complained";
}

TEST_F(PlayerOnTheBus, RaiseBringsBackAnIconicWindow)
{
    x.forgetWindowManager();
    // Both directories point into the temporary install, which keeps the user's own openbox
    // settings from affecting the test.
    ChildProcess windowManager({"/usr/bin/openbox", "--sm-disable"}, install.path(), scratch.path() / "openbox.log",
                               {"HOME=" + install.path().string(),
                                "XDG_CONFIG_HOME=" + (install.path() / "config").string()});
    // WM_STATE is set by the window manager, so it has to be running before the player's window
    // can reach either state awaited below.
    ASSERT_TRUE(eventually([&] { return x.windowManagerRunning(); })) << "openbox did not start";
    ASSERT_NO_FATAL_FAILURE(startPlayerOnTheBus());
    ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState; }));

    ASSERT_TRUE(xdotool("windowminimize " + std::to_string(window)));
    // Without this the check after Raise could pass on a window that was never minimized.
    ASSERT_TRUE(eventually([&] { return x.wmState(window) == iconicState; }));
    EXPECT_FALSE(x.viewable(window));

    call("Raise", rootInterface);
    // Both are needed: the state is the window manager's record, while viewable tells whether the
    // window is really on screen again.
    EXPECT_TRUE(eventually([&] { return x.wmState(window) == normalState && x.viewable(window); }))
        << "WM_STATE " << x.wmState(window).value_or(-1);
    EXPECT_TRUE(player->running());

    // Taken down in the reverse order of starting, so the player never runs on without its window
    // manager.
    player.reset();
    windowManager.stop();
    x.forgetWindowManager();
}

// Without a bus the player starts as before and says why, in one line.
TEST_F(PlayerOnTheBus, WithoutASessionBusStartsAndSaysSoOnce)
{
    const TempDir runtimeDir;  // holds no bus socket
    struct Case {
        const char* name;
        std::string address;
        const char* said;
    };
    // An empty address is reported in the same words as one that is not set. The second case has
    // an address, but no socket at that path.
    const Case cases[] = {
        {"no address", "", "Warning: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"},
        {"an address with nothing there", "unix:path=" + (runtimeDir.path() / "nothing").string(),
         "Warning: cannot reach the session bus ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier case's line would otherwise satisfy the wait below before the new player has
        // said anything. In the first case there is no file, which remove() accepts.
        std::filesystem::remove(scratch.path() / "player.log");
        // XDG_RUNTIME_DIR is moved as well, because D-Bus libraries may fall back to a socket
        // named "bus" in it when there is no address. startPlayerOnTheBus() would wait for a name
        // that is not coming.
        ASSERT_NO_FATAL_FAILURE(startPlayer(
            {"DBUS_SESSION_BUS_ADDRESS=" + c.address, "XDG_RUNTIME_DIR=" + runtimeDir.path().string()}));
        // Waits for the newline and not just for some text, so that a half-written line is not
        // compared.
        ASSERT_TRUE(eventually([&] { return log().find('\n') != std::string::npos; })) << "it said nothing";
        const std::string said = log();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        // The first newline has to be the last character: in a log of 80 characters it must be
        // found at 79.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than one line:\n" << said;
        EXPECT_NE(said.find("no media keys or desktop player controls"), std::string::npos) << said;
        EXPECT_TRUE(player->running());
        EXPECT_EQ(x.viewableWindowsOf(player->pid()).size(), 1u) << "a dialog is showing";
        // gdbus still runs with the test's own bus address, so this asks a working bus and shows
        // that the player did not reach it some other way.
        EXPECT_FALSE(bus.nameOwned());
        player->stop();
    }
}

} // namespace
