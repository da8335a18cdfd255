// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/text_fields.h"

#include <algorithm>
#include <cstring>

// Cuts text into lines and a line into fields at its colons. LineReader hands out views into the
// text, which must outlive them, and keeps its place in `at` along with the next LF and CR it has
// found.
bool startsWithByteOrderMark(std::string_view text)
{
    return text.substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark;
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    return startsWithByteOrderMark(text) ? text.substr(utf8ByteOrderMark.size()) : text;
}

std::size_t LineReader::nextOf(char byte, std::size_t& cached)
{
    // A place found earlier holds until `at` has passed it. A byte that no longer occurs is cached
    // as the text's size; otherwise a text without CR would be searched to its end for every line.
    if (cached == std::string_view::npos || cached < at) {
        const void* found = std::memchr(text.data() + at, byte, text.size() - at);
        cached = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    }
    return cached;
}

bool LineReader::next(std::string_view& line)
{
    if (at >= text.size())
        return false;
    const std::size_t end = std::min(nextOf('\n', nextLf), nextOf('\r', nextCr));
    line = text.substr(at, end - at);
    // CR LF counts as one ending: in "a\r\nb" the first line ends at 1 and the next starts at 3.
    // An ending at the very end of the text adds no empty line.
    if (end == text.size())
        at = end;
    else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        at = end + 2;
    else
        at = end + 1;
    return true;
}

LineFields splitFields(std::string_view line, std::size_t wanted)
{
    LineFields fields;
    if (line.empty())
        return fields;
    // The fields run to the last byte that is not a colon: the empty ones
    // after it are dropped, and a line of only colons has one empty field.
    const std::size_t lastFilled = line.find_last_not_of(':');
    // Counts the colons before the last filled byte: "a::b::" has two, so three fields, the middle
    // one empty.
    fields.count = lastFilled == std::string_view::npos
                       ? 1
                       : 1 + static_cast<std::size_t>(std::count(line.begin(), line.begin() + lastFilled, ':'));
    std::size_t start = 0;
    // The bound on count also keeps `start` inside the line: after a last field without a colon it
    // lies past the end, where substr would throw.
    while (fields.first.size() < std::min(wanted, fields.count)) {
        const std::size_t colon = line.find(':', start);
        const std::size_t end = colon == std::string_view::npos ? line.size() : colon;
        fields.first.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool equalsIgnoringCase(std::string_view text, std::string_view keyword)
{
    if (text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Folds only A to Z, whatever the locale; other bytes must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(keyword[i]))
            return false;
    }
    return true;
}
