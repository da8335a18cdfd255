// SPDX-License-Identifier: GPL-3.0-or-later
// A session of an ambience rendered into a sound file: the player's load and
// scheduler run by the engine on OpenAL Soft's loopback device, one tick per
// 100 ms of sound, the mix written as it is made.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "render_options.h"

// Exit statuses; an interrupted render exits with 128 + the signal's number.
enum RenderStatus : int { renderWritten = 0, renderFailed = 1, renderBadUsage = 2 };

// Where and how a render runs.
struct RenderEnvironment {
    // The installation folder that data/, the sounds and their relative
    // paths are read from; empty for the working directory, as the player.
    std::filesystem::path installFolder;
    std::FILE* messages = stderr;
    // A progress bar on `messages` (a terminal).
    bool showProgress = false;
    // Set to a signal's number when the render is to stop; null: never.
    const volatile std::sig_atomic_t* interruption = nullptr;
};

// The whole command: reads the arguments (--help prints the help on
// `helpOut`), renders, and returns the exit status.
int runRenderCommand(const std::vector<std::string>& arguments, const RenderEnvironment& environment,
                     std::FILE* helpOut = stdout);

// Renders a session as the options say; returns the exit status.
int renderSession(const RenderOptions& options, const RenderEnvironment& environment);

// The catalogue entry AMBIENCE names: the first display name equal to its
// bytes, else its value when it is all digits and a valid 0-based index.
std::optional<std::size_t> findAmbience(const CatalogueLists& catalogue, const std::string& ambience);

// A path of the installation as the process opens it: `relative` inside
// `folder`, or unchanged when `folder` is empty or the path absolute.
std::string installationPath(const std::filesystem::path& folder, const std::string& relative);

// A seed from the wall clock, different from one render to the next.
std::uint32_t clockSeed();

// How many frames make the 100 ms between two scheduler ticks.
inline int framesPerTick(int rate) { return rate / 10; }
