// SPDX-License-Identifier: GPL-3.0-or-later
// The built player started on a broken or hostile pack, as a person who
// downloaded it would start it: a FIFO or an endless device (/dev/zero
// through a link) or a sparse file of a gigabyte where the catalogue, a
// description, a picture, the start picture, the background or a button's
// face should be. The window shows and answers the media controls on its own
// session bus (the test runs under dbus-run-session), the ambiences that can
// be read load, and standard error names what could not be read, safely for
// a terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/installation_fixture.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"
#include "ui/mpris_client.h"

using namespace e2e;
using mpris::playerInterface;

namespace fs = std::filesystem;

namespace {

const std::string title = "Quenvale 1.01";

enum class Hostile { Fifo, EndlessDevice, SparseGigabyte };

std::string describe(Hostile kind)
{
    switch (kind) {
    case Hostile::Fifo:
        return "Fifo";
    case Hostile::EndlessDevice:
        return "EndlessDevice";
    case Hostile::SparseGigabyte:
        return "SparseGigabyte";
    }
    return "";
}

// Puts the hostile thing at `path` in place of what is there.
void makeHostile(const fs::path& path, Hostile kind)
{
    fs::remove(path);
    fs::create_directories(path.parent_path());
    switch (kind) {
    case Hostile::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Hostile::EndlessDevice:
        fs::create_symlink("/dev/zero", path);
        break;
    case Hostile::SparseGigabyte: {
        { std::ofstream create(path); }
        fs::resize_file(path, std::uintmax_t{1} << 30);
        break;
    }
    }
}

class HostilePlayer : public testing::Test {
protected:
    TempDir install;
    TempDir scratch;
    XSession x;
    mpris::Client bus{scratch.path(), [] {}};
    std::unique_ptr<ChildProcess> player;
    XID window = 0;

    // Two ambiences: Good plays a WAV and shows a picture; Bad's description
    // is the one a case may spoil.
    void writeInstallation()
    {
        install.write("sounds/a.wav", fixture::wavPcm16Ramps(1, 22050, 11025));
        install.write("data/descriptor.lst", "Good:good.txt\nBad:bad.txt\n");
        install.write("data/good.txt", "image=images/good.jpg\nsounds/a.wav:true:0:false:true\n");
        install.write("data/bad.txt", "sounds/a.wav:true:0:false:true\n");
        install.write("images/good.jpg", solidJpeg(200, 106, {60, 120, 200}));
        writeWindowPictures(install);
    }

    // Starts the player and waits for its window and its name on the bus:
    // both only come once the window's construction is over.
    void startPlayer(std::chrono::milliseconds within = std::chrono::seconds(60))
    {
        player = std::make_unique<ChildProcess>(std::vector<std::string>{QUENVALE_PLAYER}, install.path(),
                                                scratch.path() / "player.log",
                                                std::vector<std::string>{"HOME=" + install.path().string()});
        window = x.waitForWindow(player->pid(), title, within);
        ASSERT_NE(window, 0u) << "no window; the player said:\n" << log();
        ASSERT_TRUE(eventually([&] { return bus.nameOwned(); }, within)) << "not on the bus; the player said:\n" << log();
    }

    std::string log() const { return readBack(scratch.path() / "player.log"); }

    std::string get(const std::string& property)
    {
        const mpris::Reply reply = bus.get(playerInterface, property);
        EXPECT_TRUE(reply.ok) << property << ": " << reply.text;
        return reply.text;
    }

    void next()
    {
        const mpris::Reply reply = bus.call(playerInterface, "Next");
        EXPECT_TRUE(reply.ok) << "Next: " << reply.text;
    }

    void play()
    {
        const mpris::Reply reply = bus.call(playerInterface, "Play");
        EXPECT_TRUE(reply.ok) << "Play: " << reply.text;
    }

    bool showsTitle(const std::string& name)
    {
        return get("Metadata").find("'xesam:title': <'" + name + "'>") != std::string::npos;
    }

    // Next while stopped loads the next ambience and leaves it silent (a
    // burst of Next calls loads once it is over): wait for it, then Play.
    void nextAndPlay(const std::string& name)
    {
        next();
        EXPECT_TRUE(eventually([&] { return showsTitle(name); }, std::chrono::seconds(10))) << get("Metadata");
        play();
    }

    // The player plays the ambience titled `name`, and still answers.
    void expectPlaying(const std::string& name)
    {
        EXPECT_TRUE(eventually([&] { return get("PlaybackStatus") == "'Playing'" && showsTitle(name); },
                               std::chrono::seconds(10)))
            << get("PlaybackStatus") << " " << get("Metadata");
        EXPECT_TRUE(player->running());
        EXPECT_EQ(x.viewableWindowsOf(player->pid()).size(), 1u) << "a dialog is showing";
    }

    void expectSaid(const std::string& text)
    {
        EXPECT_TRUE(eventually([&] { return log().find(text) != std::string::npos; }, std::chrono::seconds(5)))
            << "expected \"" << text << "\"; the player said:\n" << log();
    }
};

struct Place {
    const char* name;
    const char* path;       // relative to the installation
    const char* saidAbout;  // how standard error names it
};

const Place places[] = {
    {"Catalogue", "data/descriptor.lst", "'data/descriptor.lst'"},
    {"Description", "data/bad.txt", "'data/bad.txt'"},
    {"AmbiencePicture", "images/good.jpg", "\"images/good.jpg\""},
    {"StartPicture", "images/ulbrin.jpg", "\"images/ulbrin.jpg\""},
    {"Background", "images/ocean_image.jpg", "\"./images/ocean_image.jpg\""},
    {"ButtonFace", "images/playbutton.jpg", "\"images/playbutton.jpg\""},
    {"Icon", "images/icon32.png", nullptr},  // an icon size is optional: nothing said
};

struct HostileCase {
    Place place;
    Hostile kind;
};

std::vector<HostileCase> everyCase()
{
    std::vector<HostileCase> cases;
    for (const Place& place : places)
        for (Hostile kind : {Hostile::Fifo, Hostile::EndlessDevice, Hostile::SparseGigabyte})
            cases.push_back({place, kind});
    return cases;
}

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.place.name << " " << describe(c.kind);
}

class HostileFile : public HostilePlayer, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFile, TheWindowShowsAndAnswersAndTheRestLoads)
{
    const HostileCase& c = GetParam();
    writeInstallation();
    makeHostile(install.path() / c.place.path, c.kind);
    ASSERT_NO_FATAL_FAILURE(startPlayer());

    const bool catalogue = std::string(c.place.path) == "data/descriptor.lst";
    if (catalogue) {
        // Nothing to offer, and the window carries on.
        next();
        EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");
        EXPECT_TRUE(player->running());
    } else {
        nextAndPlay("Good");
        expectPlaying("Good");
        next();  // Bad: its description may be the spoilt file
        expectPlaying(std::string(c.place.path) == "data/bad.txt" ? "Good" : "Bad");
    }
    if (c.place.saidAbout) {
        const std::string why = c.kind == Hostile::SparseGigabyte
                                    ? (c.place.path[0] == 'd' ? "larger than 16 MiB" : "larger than 64 MiB")
                                    : "not a regular file";
        expectSaid(std::string(c.place.saidAbout));
        expectSaid(why);
    }
    player->stop();
}

INSTANTIATE_TEST_SUITE_P(Places, HostileFile, testing::ValuesIn(everyCase()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.place.name) + describe(info.param.kind);
                         });

TEST_F(HostilePlayer, TenThousandAmbiencesShowTheWindowPromptly)
{
    writeInstallation();
    // The most it offers, and one more, which it leaves out and says so.
    std::string catalogue = "Good:good.txt\n";
    for (int i = 1; i <= 10000; ++i)
        catalogue += "Ambience number " + std::to_string(i) + ":good.txt\n";
    install.write("data/descriptor.lst", catalogue);
    const auto start = std::chrono::steady_clock::now();
    // Minutes when every item cost a search through all the others; a
    // quiet machine shows it within 2 s (bench/ measures it).
    ASSERT_NO_FATAL_FAILURE(startPlayer(std::chrono::seconds(60)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "only a hang takes this long";
    nextAndPlay("Good");
    expectPlaying("Good");
    expectSaid("data/descriptor.lst:10001: more than 10000 ambiences: the 1 from here on are left out");
    player->stop();
}

TEST_F(HostilePlayer, OddNamesAreShownSafelyAndTooLongOnesLeftOut)
{
    writeInstallation();
    // Saved with a byte-order mark (which must not join the first name), a
    // 10 MB display name, a picture named to hide everything after it on a
    // terminal.
    install.write("data/descriptor.lst", "\xEF\xBB\xBFGood:good.txt\n" + std::string(10u << 20, 'n') + ":bad.txt\n");
    install.write("data/good.txt", "image=images/\x1b[8mhidden.jpg\nsounds/a.wav:true:0:false:true\n");
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    nextAndPlay("Good");
    expectPlaying("Good");
    expectSaid("data/descriptor.lst:2: a display name of 10485760 bytes, longer than 1024: the ambience is left out");
    expectSaid("images/\\x1b[8mhidden.jpg");
    EXPECT_EQ(log().find('\x1b'), std::string::npos) << "a raw escape reached standard error";
    player->stop();
}

} // namespace
