// SPDX-License-Identifier: GPL-3.0-or-later
// An ambience description file and the model read from it: the sound entries,
// their one-shot indices, the picture, and the gain ramp of every entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SoundEntry {
    std::string fileName;           // as written; relative to the working directory
    bool followsIntensity = false;
    std::int32_t mixGroup = 2;      // 0, 1 or 2; a missing column reads like an empty one
    bool oneShot = false;
    bool looping = false;
};

struct GainRamp {
    bool rampActive = false;
    float rampTarget = 0.0f;
    std::int32_t rampDivisor = 1;
};

enum class LineKind { Comment, Picture, Sound };

// Comment lines start with "//"; picture lines with "image=" in any case;
// every other line, the empty one included, is a sound line.
LineKind classifyLine(std::string_view line);

// The columns of a sound line: file, follows intensity, mix group, one-shot,
// looping; further columns are ignored.
inline constexpr std::size_t soundColumns = 5;

// The sound entry of one sound line.
SoundEntry parseSoundLine(std::string_view line);

struct AmbienceDescription {
    std::vector<SoundEntry> entries;
    std::vector<std::uint32_t> oneShotIndices;  // ascending
    std::optional<std::string> picturePath;     // of the last picture line
};

// A UTF-8 byte-order mark at the very start of the text is ignored.
AmbienceDescription parseDescription(std::string_view text);

inline constexpr std::string_view ambienceFolder = "data/";
inline constexpr std::string_view pictureKeyword = "image=";
