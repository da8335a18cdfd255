// SPDX-License-Identifier: GPL-3.0-or-later
// The text rules of the catalogue and description files read as plainly as
// they are written, keeping every line and every field: what the parsers,
// which keep only what they need, must agree with.
#pragma once

#include <string_view>
#include <vector>

inline std::string_view withoutPlainMark(std::string_view text)
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

inline std::vector<std::string_view> plainLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

inline std::vector<std::string_view> plainFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    if (line.empty())
        return fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = line.find(':', start);
        fields.push_back(line.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    while (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    return fields;
}
