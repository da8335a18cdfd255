// The installed application as a person gets it: this build installed under
// a staging folder (DESTDIR), checked the way a desktop and a software centre
// read it, and the player started through its launcher, from other folders
// and through links, on the test display; then the Debian package of the
// same build, listed and unpacked into a throwaway root, and started there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/e2e/x_session.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

const std::string title = "Quenvale 1.01";
const std::string finished = "Finished Loading Audio Data...";
const std::string desktopId = "org.quenvale.Quenvale";
const fs::path buildDir = QUENVALE_BUILD_DIR;

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs a shell command line, its standard error with its output.
Outcome runShell(const std::string& command)
{
    Outcome outcome;
    std::FILE* pipe = ::popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!pipe)
        return outcome;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        outcome.output.append(chunk, got);
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

const int iconSizes[] = {16, 24, 32, 48, 64, 96, 128, 256};

// Every file the installation must hold, relative to the prefix.
std::vector<std::string> requiredFiles()
{
    std::vector<std::string> files = {
        "bin/quenvale",
        "libexec/quenvale/quenvale",
        "share/quenvale/data/descriptor.lst",
        "share/quenvale/images/ocean_image.jpg",
        "share/quenvale/images/icon16.png",
        "share/quenvale/images/icon96.png",
        "share/applications/" + desktopId + ".desktop",
        "share/metainfo/" + desktopId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + desktopId + ".svg",
        "share/doc/quenvale/copyright",
        "share/doc/quenvale/changelog.gz",
    };
    for (int size : iconSizes) {
        const std::string side = std::to_string(size);
        files.push_back("share/icons/hicolor/" + side + "x" + side + "/apps/" + desktopId + ".png");
    }
    return files;
}

// The sound files that the first demo ambience names, relative to the prefix.
std::vector<std::string> firstAmbienceSounds(const fs::path& installation)
{
    std::istringstream catalogue(readText(installation / "data" / "descriptor.lst"));
    std::string first;
    std::getline(catalogue, first);
    std::vector<std::string> sounds;
    std::istringstream lines(readText(installation / "data" / first.substr(first.find(':') + 1)));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sounds/", 0) == 0)
            sounds.push_back("share/quenvale/" + line.substr(0, line.find(':')));
    return sounds;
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
// The player started through an installed launcher, watched from outside.

class LaunchedPlayer : public testing::Test {
protected:
    TempDir elsewhere;  // working folder, HOME and links: nothing of the installation
    XSession x;
    Pointer pointer;
    std::unique_ptr<ChildProcess> player;
    XID window = 0;

    // Starts `launcher` in `workingDir` and waits for the player's window.
    void start(const fs::path& launcher, const fs::path& workingDir,
               std::vector<std::string> environment = {})
    {
        environment.push_back("HOME=" + (elsewhere.path() / "home").string());
        fs::create_directories(elsewhere.path() / "home");
        player = std::make_unique<ChildProcess>(std::vector<std::string>{launcher.string()}, workingDir,
                                                elsewhere.path() / "player.log", environment);
        // A launcher that fails ends at once: no need to wait the full time.
        eventually(
            [&] {
                window = x.waitForWindow(player->pid(), title, 500ms);
                return window != 0 || !player->running();
            },
            60s);
        ASSERT_NE(window, 0u) << "no window titled " << title << "; the launcher and player said:\n" << log();
    }

    std::string log() const { return readText(elsewhere.path() / "player.log"); }

    // What the launcher left the player with: the program it runs and the
    // folder it runs in.
    fs::path playerExecutable() const { return fs::read_symlink("/proc/" + std::to_string(player->pid()) + "/exe"); }
    fs::path playerFolder() const { return fs::read_symlink("/proc/" + std::to_string(player->pid()) + "/cwd"); }

    Point onScreen(Point client) { return x.origin(window) + client; }

    // The first ambience, chosen with the keyboard as a user may: a click
    // opens the chooser's list (and gives the chooser the focus; the window
    // may take a moment before it answers), Escape closes it, Down picks the
    // first entry.
    void chooseFirstAmbience()
    {
        const bool opened = eventually(
            [&] {
                if (!pointer.click(onScreen({250, 52})))
                    return false;
                return eventually([&] { return x.viewableWindowsOf(player->pid()).size() > 1; }, 3s);
            },
            60s);
        ASSERT_TRUE(opened) << "the chooser's list never opened; the player said:\n" << log();
        ASSERT_TRUE(xdotool("key Escape"));
        ASSERT_TRUE(eventually([&] { return x.viewableWindowsOf(player->pid()).size() == 1; }));
        ASSERT_TRUE(xdotool("key Down"));
    }

    // The status line's text, read as a user would copy it: a triple click
    // selects it all. The load runs on the window's one thread, so the
    // clicks are answered once it is over.
    void expectStatus(const std::string& expected, std::chrono::milliseconds timeout = 300s)
    {
        std::string shown;
        const bool seen = eventually(
            [&] {
                pointer.moveTo(onScreen({200, 265}));
                xdotool("click --repeat 3 --delay 40 1");
                shown = primarySelection();
                return shown == expected;
            },
            timeout);
        EXPECT_TRUE(seen) << "the status line says \"" << shown << "\"; the player said:\n" << log();
    }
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
    std::vector<std::string> files = requiredFiles();
    for (const std::string& sound : firstAmbienceSounds(prefix / "share/quenvale"))
        files.push_back(sound);
    EXPECT_GT(files.size(), requiredFiles().size()) << "the first demo ambience names no sounds";
    for (const std::string& file : files)
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    for (const char* program : {"bin/quenvale", "libexec/quenvale/quenvale"})
        EXPECT_EQ(::access((prefix / program).c_str(), X_OK), 0) << program << " is not executable";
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

    // The whole tree, so that the metainfo is checked against the installed
    // desktop entry and icons too; no network, so addresses are not fetched.
    const Outcome metainfo = runShell("appstreamcli validate-tree --no-net " + quoted(prefix));
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
    for (const char* complaint : {"E: ", "W: ", "I: "})
        EXPECT_EQ(metainfo.output.find(complaint), std::string::npos) << metainfo.output;
}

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

// ---------------------------------------------------------------------------
// The Debian package, made by CPack from this build as scripts/package makes
// it from a Release build.

class DebianPackage : public LaunchedPlayer {};

TEST_F(DebianPackage, HoldsTheInstallationAndRunsUnpacked)
{
    const fs::path out = elsewhere.path() / "package";
    const Outcome cpack = runShell("cd " + quoted(buildDir) + " && cpack -G DEB -B " + quoted(out));
    ASSERT_EQ(cpack.status, 0) << cpack.output;
    const fs::path deb = out / ("quenvale_" + std::string(QUENVALE_VERSION) + "_amd64.deb");
    ASSERT_TRUE(fs::is_regular_file(deb)) << cpack.output;

    const Outcome listing = runShell("dpkg-deb -c " + quoted(deb));
    ASSERT_EQ(listing.status, 0) << listing.output;
    for (const std::string& file : requiredFiles())
        EXPECT_NE(listing.output.find(" ./usr/" + file + "\n"), std::string::npos) << file << " is not in the package";
    EXPECT_NE(listing.output.find("-rwxr-xr-x root/root"), std::string::npos);

    // The libraries the player links, worked out by dpkg-shlibdeps.
    const Outcome control = runShell("dpkg-deb -f " + quoted(deb) + " Package Version Depends");
    ASSERT_EQ(control.status, 0) << control.output;
    EXPECT_NE(control.output.find("Package: quenvale\n"), std::string::npos) << control.output;
    EXPECT_NE(control.output.find("Version: " + std::string(QUENVALE_VERSION) + "\n"), std::string::npos)
        << control.output;
    for (const char* library : {"libwxgtk3.2-1", "libopenal1", "libsndfile1", "libvorbisfile3", "libgtk-3-0"})
        EXPECT_NE(control.output.find(library), std::string::npos) << library << " missing from " << control.output;

    // Unpacked into a throwaway root, the launcher starts the player there
    // from any folder, and it plays the first ambience.
    const fs::path root = elsewhere.path() / "root";
    const Outcome unpack = runShell("dpkg-deb -x " + quoted(deb) + " " + quoted(root));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    ASSERT_NO_FATAL_FAILURE(start(root / "usr/bin/quenvale", elsewhere.path()));
    EXPECT_EQ(playerFolder(), fs::canonical(root / "usr/share/quenvale"));
    ASSERT_NO_FATAL_FAILURE(chooseFirstAmbience());
    expectStatus(finished);
}

} // namespace
