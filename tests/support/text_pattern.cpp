// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/text_pattern.h"

#include <stdexcept>

// Compiles the expression once and lets both searches reuse it until the destructor frees it. A
// failed compilation throws, and the destructor then does not run.
TextPattern::TextPattern(const std::string& extended)
{
    if (regcomp(&compiled, extended.c_str(), REG_EXTENDED) != 0)
        throw std::invalid_argument("not an extended regular expression: " + extended);
}

TextPattern::~TextPattern() { regfree(&compiled); }

bool TextPattern::matchesWhole(const std::string& text) const
{
    regmatch_t match;
    // regexec finds a match anywhere in the text, so its bounds must also be those of the text.
    return regexec(&compiled, text.c_str(), 1, &match, 0) == 0 && match.rm_so == 0 &&
           static_cast<std::size_t>(match.rm_eo) == text.size();
}

std::vector<std::string> TextPattern::groupOfEveryMatch(const std::string& text, std::size_t group) const
{
    std::vector<std::string> found;
    std::vector<regmatch_t> matches(group + 1);
    std::size_t from = 0;
    // `from` may equal the size, so that an empty match at the very end is found too.
    while (from <= text.size() &&
           regexec(&compiled, text.c_str() + from, matches.size(), matches.data(), from > 0 ? REG_NOTBOL : 0) == 0) {
        const regmatch_t& whole = matches[0];
        if (matches[group].rm_so >= 0)
            found.push_back(text.substr(from + matches[group].rm_so, matches[group].rm_eo - matches[group].rm_so));
        // Offsets count from `from`. An empty match moves one character further, or the loop would
        // find it for ever.
        from += whole.rm_eo > whole.rm_so ? static_cast<std::size_t>(whole.rm_eo) : static_cast<std::size_t>(whole.rm_eo) + 1;
    }
    return found;
}
