// Splitting the player's 8-bit text files into lines and colon-separated
// fields. Bytes are kept exactly as they stand: nothing is trimmed or converted.
#pragma once

#include <string_view>
#include <vector>

// Lines ended by LF, CR LF or a lone CR; the last line needs no line end, and
// a line end at the very end of the text adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text);

// Fields cut at every colon. Empty fields before the first colon and between
// two colons count; empty fields after the last non-empty one are dropped. A
// line of only colons gives one empty field, an empty line none.
std::vector<std::string_view> splitFields(std::string_view line);

// Whole-field comparison without regard to ASCII case.
bool equalsIgnoringCase(std::string_view text, std::string_view keyword);
