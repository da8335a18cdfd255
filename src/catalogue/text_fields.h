// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting the player's 8-bit text files into lines and colon-separated
// fields. Bytes are kept exactly as they stand: nothing is trimmed or converted.
// Everything here takes time in proportion to the text and keeps no copy of it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A UTF-8 byte-order mark, as editors such as Notepad put at the start of a file.
inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

bool startsWithByteOrderMark(std::string_view text);
// The text without a byte-order mark at its very start (one only: a second is
// part of the first line).
std::string_view withoutByteOrderMark(std::string_view text);

// The lines of a text, one at a time: ended by LF, CR LF or a lone CR; the
// last line needs no line end, and a line end at the very end of the text
// adds no empty line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text(text) {}
    // The next line without its line end; false once there is none.
    bool next(std::string_view& line);

private:
    // Where the next `byte` is at or after `at`: looked for again only once
    // passed, so that a text without one byte costs one search, not one a line.
    std::size_t nextOf(char byte, std::size_t& cached);

    std::string_view text;
    std::size_t at = 0;
    std::size_t nextLf = std::string_view::npos;  // npos: not looked for yet
    std::size_t nextCr = std::string_view::npos;
};

// The fields of a line, cut at every colon. Empty fields before the first
// colon and between two colons count; empty fields after the last non-empty
// one are dropped. A line of only colons has one empty field, an empty line none.
struct LineFields {
    std::vector<std::string_view> first;  // the first fields, as many as asked for
    std::size_t count = 0;                // every field of the line
};

// Only the first `wanted` fields are kept, however many colons the line holds.
LineFields splitFields(std::string_view line, std::size_t wanted);

// Whole-field comparison without regard to ASCII case.
bool equalsIgnoringCase(std::string_view text, std::string_view keyword);
