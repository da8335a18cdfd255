// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "app/sorellan_app.h"
#include "support/gui_test.h"
#include "support/temp_dir.h"

namespace {
TEST(InstallDir, RecordsTheExecutablesDirectoryWhateverTheWorkingDirectory)
{
    TempDir home;
    ScopedHome scopedHome(home.path());
    // The working directory is the temporary home, not the executable's folder, so recording the
    // current directory instead would fail the checks below.
    ScopedWorkingDir elsewhere(home.path());

    recordInstallDir();

    const std::string config = readBack(home.path() / ".Quenvale");
    const wxString expected =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    EXPECT_NE(config.find("[General]"), std::string::npos) << config;
    // The closing newline makes the match cover the whole value: a longer path that merely starts
    // with the expected one does not pass.
    EXPECT_NE(config.find("InstallDir=" + expected.ToStdString() + "\n"), std::string::npos) << config;
    EXPECT_FALSE(expected.EndsWith("/"));
}

// Runs the built player with `args` in `workingDir` until its configuration
// file shows `installDir`, then ends it.
void startPlayerUntilRecorded(const std::filesystem::path& workingDir, const std::filesystem::path& home,
                              const std::vector<std::string>& args)
{
    const pid_t child = fork();
    // A fatal assertion leaves only this helper; the calling test runs on to its next line.
    ASSERT_GE(child, 0);
    // The child leaves through execv or _exit, never by returning, so it cannot run the remaining
    // tests or flush the parent's buffered output a second time.
    if (child == 0) {
        if (chdir(workingDir.c_str()) != 0)
            _exit(127);
        setenv("HOME", home.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(QUENVALE_PLAYER)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(QUENVALE_PLAYER, argv.data());
        _exit(127);
    }
    const std::string expected =
        "InstallDir=" + std::filesystem::path(QUENVALE_PLAYER).parent_path().string() + "\n";
    const bool recorded = waitFor(
        [&] { return readBack(home / ".Quenvale").find(expected) != std::string::npos; },
        std::chrono::seconds(20));
    int status = 0;
    // Asked before the kill, since afterwards an early exit could not be told from the SIGKILL.
    // With WNOHANG, 0 means the child has not ended; a failed chdir or execv shows up here as an
    // ended child.
    const bool stillRunning = waitpid(child, &status, WNOHANG) == 0;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    // Checked only after the child is gone, so a failure leaves no player behind.
    EXPECT_TRUE(recorded) << readBack(home / ".Quenvale");
    EXPECT_TRUE(stillRunning) << "the player ended on its own";
}

TEST(InstallDir, LaterStartFromAnotherDirectoryOverwritesTheEntry)
{
    TempDir home, work;
    {
        // The inner block closes the stream, so the stale entry is on disk before the player
        // starts.
        std::ofstream stale(home.path() / ".Quenvale");
        stale << "[General]\nInstallDir=/somewhere/else\n";
    }
    startPlayerUntilRecorded(work.path(), home.path(), {});
    EXPECT_EQ(readBack(home.path() / ".Quenvale").find("/somewhere/else"), std::string::npos);
}

TEST(CommandLine, ArgumentsOfAnyKindAreIgnored)
{
    TempDir home, work;
    // The helper's own checks decide: a player that printed help or rejected an option and exited
    // would fail stillRunning.
    startPlayerUntilRecorded(work.path(), home.path(),
                             {"--help", "-v", "data/other.lst", "--verbose=3", "--"});
}
}
