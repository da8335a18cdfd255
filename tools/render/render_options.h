// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quenvale-render, read into plain options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a session is asked to be; every field as the person gave it.
struct RenderOptions {
    std::string ambience;  // a display name (its bytes) or a 0-based index
    std::string output;
    double seconds = 600.0;
    std::optional<std::uint32_t> seed;  // none: drawn from the clock
    int rate = 44100;
    // Slider moves right after the load, in this order; none given, none made.
    std::optional<int> master;
    std::optional<int> intensity;
    std::optional<int> activity;
    bool autoIntensity = false;
    bool autoActivity = false;
    bool force = false;
    bool quiet = false;
    bool help = false;
};

inline constexpr double longestRenderSeconds = 7 * 24 * 3600.0;

// The options, or the one-line reason they are not usable (no trailing
// newline); `--help` anywhere wins over everything else.
struct ParsedArguments {
    std::optional<RenderOptions> options;
    std::string error;
};
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// The text of --help, ending in a newline.
const char* renderHelpText();

// The number of frames the session lasts: the seconds at the rate, rounded.
std::int64_t renderFrames(const RenderOptions& options);
