// SPDX-License-Identifier: GPL-3.0-or-later
// The installed application as a person gets it: this build installed under
// a staging folder (DESTDIR), checked the way a desktop and a software centre
// read it, and the player started through its launcher, from other folders
// and through links, on the test display. (The Debian packages of the same
// build: debian_package_test.)
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "installed_player.h"

namespace fs = std::filesystem;
using namespace e2e;
using namespace installed;

namespace {

const std::string finished = "Finished Loading Audio Data...";

// The value of `key` in a desktop entry's text.
std::string desktopValue(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// Width and height from a PNG's header; 0 x 0 when it is no PNG.
Point pngSize(const fs::path& path)
{
    const std::string bytes = readText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// This build installed under a fresh staging folder with the prefix /usr.
class StagedInstall {
public:
    StagedInstall()
    {
        const Outcome install = runShell("DESTDIR=" + quoted(stage.path()) + " cmake --install " +
                                         quoted(buildDir) + " --prefix /usr");
        if (install.status != 0)
            throw std::runtime_error("cmake --install failed:\n" + install.output);
    }
    fs::path prefix() const { return stage.path() / "usr"; }

private:
    TempDir stage;
};

// ---------------------------------------------------------------------------
// The staged install.

class StagedPlayer : public LaunchedPlayer {
protected:
    StagedInstall staged;
};

TEST(StagedInstallTree, PutsEveryPartWhereTheDesktopLooksForIt)
{
    StagedInstall staged;
    const fs::path prefix = staged.prefix();
    std::vector<std::string> files = programFiles();
    for (const std::string& file : demoFiles())
        files.push_back(file);
    const std::vector<std::string> sounds = firstAmbienceSounds(prefix / "share/quenvale");
    EXPECT_FALSE(sounds.empty()) << "the first demo ambience names no sounds";
    files.insert(files.end(), sounds.begin(), sounds.end());
    for (const std::string& file : files)
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    for (const char* program : {"bin/quenvale", "bin/quenvale-check", "bin/quenvale-render", "libexec/quenvale/quenvale"})
        EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program << " is not executable";
    // What only the packages hold: a plain install has one copy of the
    // copyright, and nothing for lintian.
    EXPECT_FALSE(fs::exists(prefix / "share/doc/quenvale-data"));
    EXPECT_FALSE(fs::exists(prefix / "share/lintian"));
    // Each size's icon is the picture of that size.
    for (int size : iconSizes) {
        const std::string side = std::to_string(size);
        EXPECT_EQ(pngSize(prefix / ("share/icons/hicolor/" + side + "x" + side + "/apps/" + desktopId + ".png")),
                  (Point{size, size}));
    }
    // The changelog is compressed and is the package's own.
    const Outcome changelog = runShell("zcat " + quoted(prefix / "share/doc/quenvale/changelog.gz") +
                                       " | dpkg-parsechangelog -l - -S Version");
    EXPECT_EQ(changelog.status, 0) << changelog.output;
    EXPECT_EQ(changelog.output, std::string(QUENVALE_VERSION) + "\n");
}

TEST(StagedInstallTree, DesktopEntryAndMetainfoAreValid)
{
    StagedInstall staged;
    const fs::path prefix = staged.prefix();
    const Outcome entry = runShell("desktop-file-validate " +
                                   quoted(prefix / ("share/applications/" + desktopId + ".desktop")));
    EXPECT_EQ(entry.status, 0);
    EXPECT_EQ(entry.output, "") << "desktop-file-validate:\n" << entry.output;
    // The notes to the translators stay in the sources.
    std::istringstream lines(readText(prefix / ("share/applications/" + desktopId + ".desktop")));
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind('#', 0), 0u) << "the installed desktop entry carries a comment: " << line;

    // The whole tree, so that the metainfo is checked against the installed
    // desktop entry and icons too; no network, so addresses are not fetched.
    const Outcome metainfo = runShell("appstreamcli validate-tree --no-net " + quoted(prefix));
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
    for (const char* complaint : {"E: ", "W: ", "I: "})
        EXPECT_EQ(metainfo.output.find(complaint), std::string::npos) << metainfo.output;
}

// The installed quenvale-check and quenvale-render, run from a folder that
// holds no installation, work on the installation the launcher would start
// the player in: the person's own when there is one, else the installed demo.
struct ToolCase {
    const char* name;
    bool personal;  // the person has an installation of their own
};

void PrintTo(const ToolCase& c, std::ostream* out)
{
    *out << c.name;
}

class StagedTools : public testing::TestWithParam<ToolCase> {};

TEST_P(StagedTools, WorkOnTheInstallationTheLauncherWouldStartIn)
{
    StagedInstall staged;
    const fs::path prefix = staged.prefix();
    TempDir elsewhere;
    const fs::path home = elsewhere.path() / "home";
    const fs::path empty = elsewhere.path() / "empty";
    fs::create_directories(home);
    fs::create_directories(empty);
    std::string ambience;
    if (GetParam().personal) {
        const fs::path own = home / ".local/share/quenvale";
        fs::create_directories(own / "data");
        std::ofstream(own / "data/descriptor.lst") << "Mine:mine.txt\n";
        std::ofstream(own / "data/mine.txt") << "// no sounds\n";
        ambience = "Mine";
    } else {
        std::istringstream catalogue(readText(prefix / "share/quenvale/data/descriptor.lst"));
        std::getline(catalogue, ambience);
        ambience = ambience.substr(0, ambience.find(':'));
    }
    const std::string inEmptyFolder =
        "cd " + quoted(empty) + " && env -u XDG_DATA_HOME -u ALSOFT_DRIVERS HOME=" + quoted(home) + " ";

    const Outcome check = runShell(inEmptyFolder + quoted(prefix / "bin/quenvale-check"));
    EXPECT_NE(check.output.find("== " + ambience + " ("), std::string::npos) << check.output;
    if (!GetParam().personal) {
        EXPECT_EQ(check.status, 0) << "the installed demo has errors:\n" << check.output;
    }

    const Outcome render =
        runShell(inEmptyFolder + quoted(prefix / "bin/quenvale-render") + " --seconds 1 --seed 1 0 out.wav");
    EXPECT_EQ(render.status, 0) << render.output;
    EXPECT_NE(render.output.find("of '" + ambience + "'"), std::string::npos) << render.output;
    EXPECT_TRUE(fs::is_regular_file(empty / "out.wav")) << "OUTPUT is relative to the working folder";
}

INSTANTIATE_TEST_SUITE_P(Installed, StagedTools,
                         testing::Values(ToolCase{"TheInstalledDemo", false}, ToolCase{"ThePersonsOwn", true}),
                         [](const testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

struct LaunchCase {
    const char* name;
    // How the launcher is reached from the working folder: directly, or
    // through a link (absolute or relative) somewhere else.
    enum { Direct, AbsoluteLink, RelativeLink } how;
    bool loads;  // also choose the first ambience and wait for it
};

void PrintTo(const LaunchCase& c, std::ostream* out)
{
    *out << c.name;
}

class StagedLauncher : public StagedPlayer, public testing::WithParamInterface<LaunchCase> {};

TEST_P(StagedLauncher, StartsTheInstalledPlayerInItsFolder)
{
    const LaunchCase& c = GetParam();
    const fs::path launcher = staged.prefix() / "bin/quenvale";
    const fs::path work = elsewhere.path() / "work";
    fs::create_directories(work);
    fs::path started = launcher;
    if (c.how != LaunchCase::Direct) {
        fs::create_directories(elsewhere.path() / "links");
        started = elsewhere.path() / "links" / "ambiences";
        fs::create_symlink(c.how == LaunchCase::AbsoluteLink ? launcher : fs::relative(launcher, started.parent_path()),
                           started);
    }
    ASSERT_NO_FATAL_FAILURE(start(started, work));
    EXPECT_EQ(playerExecutable(), fs::canonical(staged.prefix() / "libexec/quenvale/quenvale"));
    EXPECT_EQ(playerFolder(), fs::canonical(staged.prefix() / "share/quenvale"));

    // The desktop matches the window to its entry by the window's class.
    const std::string entry = readText(staged.prefix() / ("share/applications/" + desktopId + ".desktop"));
    const auto windowClass = x.windowClass(window);
    ASSERT_TRUE(windowClass);
    EXPECT_EQ(windowClass->name, desktopValue(entry, "StartupWMClass"));

    if (c.loads) {
        ASSERT_NO_FATAL_FAILURE(chooseFirstAmbience());
        expectStatus(finished);
    }
    EXPECT_TRUE(player->running()) << log();
}

const LaunchCase launchCases[] = {
    {"FromAnotherFolder", LaunchCase::Direct, true},
    {"ThroughALink", LaunchCase::AbsoluteLink, true},
    {"ThroughARelativeLink", LaunchCase::RelativeLink, false},
};

INSTANTIATE_TEST_SUITE_P(Installed, StagedLauncher, testing::ValuesIn(launchCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

// A person's own installation, when there is one, comes before the
// installed demo.
TEST_F(StagedPlayer, LauncherPrefersThePersonsOwnInstallation)
{
    const fs::path home = elsewhere.path() / "home";
    const fs::path xdg = elsewhere.path() / "xdg";
    const fs::path installed = fs::canonical(staged.prefix() / "share/quenvale");
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        fs::path catalogueIn;  // where a person's catalogue is written; empty for none
        fs::path expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME's quenvale folder", {"XDG_DATA_HOME=" + xdg.string()}, xdg / "quenvale", xdg / "quenvale"},
        {"without XDG_DATA_HOME, ~/.local/share/quenvale", {}, home / ".local/share/quenvale",
         home / ".local/share/quenvale"},
        {"a relative XDG_DATA_HOME is ignored", {"XDG_DATA_HOME=xdg"}, home / ".local/share/quenvale",
         home / ".local/share/quenvale"},
        {"a personal folder without a catalogue does not count", {"XDG_DATA_HOME=" + xdg.string()}, {}, installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(xdg);
        fs::remove_all(home);
        fs::create_directories(xdg / "quenvale/data");
        if (!c.catalogueIn.empty())
            elsewhere.write(fs::relative(c.catalogueIn / "data/descriptor.lst", elsewhere.path()).string(),
                            "Mine:mine.txt\n");
        ASSERT_NO_FATAL_FAILURE(start(staged.prefix() / "bin/quenvale", elsewhere.path(), c.environment));
        EXPECT_EQ(playerFolder(), fs::weakly_canonical(c.expected));
        player.reset();
    }
}

} // namespace
