// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the installed application share: shell commands run as a
// person would type them, the files an installation must hold (split by the
// Debian package that carries them), and the player started through an
// installed launcher and watched from outside on the test display.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/e2e/x_session.h"

namespace installed {

using e2e::Point;
using namespace std::chrono_literals;

const std::string desktopId = "org.quenvale.Quenvale";
const std::filesystem::path buildDir = QUENVALE_BUILD_DIR;

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs a shell command line, its standard error with its output.
Outcome runShell(const std::string& command);
// A path quoted for the shell.
std::string quoted(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

const int iconSizes[] = {16, 24, 32, 48, 64, 96, 128, 256};

// The files of the program's package (quenvale), relative to the prefix.
std::vector<std::string> programFiles();
// The files of the demo's package (quenvale-data) that every demo has; the
// sounds it names come from firstAmbienceSounds.
std::vector<std::string> demoFiles();
// The sound files that the first demo ambience names, relative to the prefix.
std::vector<std::string> firstAmbienceSounds(const std::filesystem::path& installation);

// The player started through an installed launcher, watched from outside.
class LaunchedPlayer : public testing::Test {
protected:
    TempDir elsewhere;  // working folder, HOME and links: nothing of the installation
    e2e::XSession x;
    e2e::Pointer pointer;
    std::unique_ptr<e2e::ChildProcess> player;
    XID window = 0;

    // Starts `launcher` in `workingDir` and waits for the player's window.
    void start(const std::filesystem::path& launcher, const std::filesystem::path& workingDir,
               std::vector<std::string> environment = {});

    std::string log() const;

    // What the launcher left the player with: the program it runs and the
    // folder it runs in.
    std::filesystem::path playerExecutable() const;
    std::filesystem::path playerFolder() const;

    Point onScreen(Point client) { return x.origin(window) + client; }

    // The first ambience, chosen with the keyboard as a user may.
    void chooseFirstAmbience();

    // Waits until the status line says `expected`.
    void expectStatus(const std::string& expected, std::chrono::milliseconds timeout = 300s);
};

} // namespace installed
