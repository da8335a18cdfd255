// SPDX-License-Identifier: GPL-3.0-or-later
#include "installed_player.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace installed {

using namespace e2e;

// Runs shell commands, lists the files an installation must hold and drives a player process
// through its X window. The path lists combine fixed names with the icon sizes, the language list
// in the sources and the installed catalogue. In the fixture, start must succeed first: it sets
// the process and window that the look-ups and clicks rely on. Failure messages quote the log file
// that start hands to the process.
const std::string title = "Quenvale 1.01";

Outcome runShell(const std::string& command)
{
    Outcome outcome;
    // The parentheses make the redirection cover the whole line: in "a | b" the errors of a are
    // caught too, not just those of b.
    std::FILE* pipe = ::popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!pipe)
        return outcome;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        outcome.output.append(chunk, got);
    const int status = ::pclose(pipe);
    // An exit code of 3 comes back as 3; a shell that did not exit normally gives -1, the same as
    // a pipe that never opened.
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
    // A file that cannot be opened reads as an empty string, just like an empty file.
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> programFiles()
{
    std::vector<std::string> files = {
        "bin/quenvale",
        "bin/quenvale-check",
        "bin/quenvale-render",
        "libexec/quenvale/quenvale",
        "share/applications/" + desktopId + ".desktop",
        "share/metainfo/" + desktopId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + desktopId + ".svg",
        "share/man/man1/quenvale.1.gz",
        "share/man/man1/quenvale-check.1.gz",
        "share/man/man1/quenvale-render.1.gz",
        "share/doc/quenvale/copyright",
        "share/doc/quenvale/changelog.gz",
    };
    for (int size : iconSizes) {
        const std::string side = std::to_string(size);
        files.push_back("share/icons/hicolor/" + side + "x" + side + "/apps/" + desktopId + ".png");
    }
    // The list comes from the sources, so a language added there is expected in the installation
    // at once: "de" asks for share/locale/de/LC_MESSAGES/quenvale.mo.
    std::istringstream languages(readText(fs::path(QUENVALE_SOURCE_DIR) / "po" / "LINGUAS"));
    for (std::string language; std::getline(languages, language);)
        if (!language.empty() && language[0] != '#')
            files.push_back("share/locale/" + language + "/LC_MESSAGES/quenvale.mo");
    return files;
}

std::vector<std::string> demoFiles()
{
    return {
        "share/quenvale/data/descriptor.lst",
        "share/quenvale/images/ocean_image.jpg",
        "share/quenvale/images/icon16.png",
        "share/quenvale/images/icon96.png",
    };
}

std::vector<std::string> firstAmbienceSounds(const fs::path& installation)
{
    std::istringstream catalogue(readText(installation / "data" / "descriptor.lst"));
    std::string first;
    std::getline(catalogue, first);
    std::vector<std::string> sounds;
    // "Mine:mine.txt" opens data/mine.txt. Without a colon, npos + 1 wraps to 0 and the whole line
    // is taken as the file name.
    std::istringstream lines(readText(installation / "data" / first.substr(first.find(':') + 1)));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sounds/", 0) == 0)
            sounds.push_back("share/quenvale/" + line.substr(0, line.find(':')));
    return sounds;
}

void LaunchedPlayer::start(const fs::path& launcher, const fs::path& workingDir, std::vector<std::string> environment)
{
    // Keeps the launcher away from the real user's home, where a personal installation would be
    // preferred to the one under test.
    environment.push_back("HOME=" + (elsewhere.path() / "home").string());
    fs::create_directories(elsewhere.path() / "home");
    player = std::make_unique<ChildProcess>(std::vector<std::string>{launcher.string()}, workingDir,
                                            elsewhere.path() / "player.log", environment);
    // A launcher that fails ends at once: no need to wait the full time.
    eventually(
        [&] {
            // The wait also succeeds when the process has ended, so only the id kept here tells
            // the two outcomes apart afterwards.
            window = x.waitForWindow(player->pid(), title, 500ms);
            return window != 0 || !player->running();
        },
        60s);
    ASSERT_NE(window, 0u) << "no window titled " << title << "; the launcher and player said:\n" << log();
}

std::string LaunchedPlayer::log() const
{
    return readText(elsewhere.path() / "player.log");
}

fs::path LaunchedPlayer::playerExecutable() const
{
    // The pid is that of the started launcher, so this names the player only if the launcher
    // replaced itself with it instead of starting a child.
    return fs::read_symlink("/proc/" + std::to_string(player->pid()) + "/exe");
}

fs::path LaunchedPlayer::playerFolder() const
{
    return fs::read_symlink("/proc/" + std::to_string(player->pid()) + "/cwd");
}

// A click opens the chooser's list (and gives the chooser the focus; the
// window may take a moment before it answers), Escape closes it, Down picks
// the first entry.
void LaunchedPlayer::chooseFirstAmbience()
{
    const bool opened = eventually(
        [&] {
            if (!pointer.click(onScreen({250, 52})))
                return false;
            // The main window counts as one, the open list as a second. Without it after 3
            // seconds, the outer wait clicks again.
            return eventually([&] { return x.viewableWindowsOf(player->pid()).size() > 1; }, 3s);
        },
        60s);
    ASSERT_TRUE(opened) << "the chooser's list never opened; the player said:\n" << log();
    ASSERT_TRUE(xdotool("key Escape"));
    // Down must not be sent while the list is still up, or the list could take the key instead of
    // the closed chooser.
    ASSERT_TRUE(eventually([&] { return x.viewableWindowsOf(player->pid()).size() == 1; }));
    ASSERT_TRUE(xdotool("key Down"));
}

// The status line's text, read as a user would copy it: a triple click
// selects it all. The load runs on the window's one thread, so the clicks are
// answered once it is over.
void LaunchedPlayer::expectStatus(const std::string& expected, std::chrono::milliseconds timeout)
{
    std::string shown;
    const bool seen = eventually(
        [&] {
            // Every round selects and reads afresh, since a selection made earlier may hold the
            // text from before the load ended.
            pointer.moveTo(onScreen({200, 265}));
            xdotool("click --repeat 3 --delay 40 1");
            shown = primarySelection();
            return shown == expected;
        },
        timeout);
    EXPECT_TRUE(seen) << "the status line says \"" << shown << "\"; the player said:\n" << log();
}

} // namespace installed
