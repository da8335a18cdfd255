// SPDX-License-Identifier: GPL-3.0-or-later
// How the installation's bytes are shown to people. Names and paths are 8-bit
// bytes: they read as UTF-8 when they are valid UTF-8, else as Latin-1 (as the
// window shows them). On a terminal their control characters are written out
// as escapes, so that no name can move the cursor, hide the lines after it or
// retitle the terminal; a long one is cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether the bytes are UTF-8: no overlong forms, surrogates or points past U+10FFFF.
bool isUtf8(std::string_view bytes);

// The bytes themselves when they are UTF-8, else each byte read as Latin-1.
std::string asUtf8(std::string_view bytes);

// The most of a name, and of a path, that a message shows, in bytes.
inline constexpr std::size_t longestShownName = 200;
inline constexpr std::size_t longestShownPath = 4096;

// The bytes, or when longer than `longest` their start (never cut inside a
// UTF-8 character) and "...".
std::string shortened(std::string_view bytes, std::size_t longest = longestShownName);

// The bytes as UTF-8 (as asUtf8) fit for a terminal: C0 and C1 control
// characters and DEL become \xNN, a backslash \\.
std::string terminalText(std::string_view bytes);

// A name in single quotes as a terminal line shows it: shortened, then terminalText.
std::string quotedForTerminal(std::string_view bytes, std::size_t longest = longestShownName);

// A path as quotedForTerminal shows it, cut short only past longestShownPath.
inline std::string quotedPathForTerminal(std::string_view path)
{
    return quotedForTerminal(path, longestShownPath);
}
