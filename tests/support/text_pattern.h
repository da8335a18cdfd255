// SPDX-License-Identifier: GPL-3.0-or-later
// An extended regular expression of the C library (regcomp), for tests that
// match text: std::regex costs more to compile than most tests that use it.
#pragma once

#include <regex.h>

#include <string>
#include <vector>

class TextPattern {
public:
    // Throws std::invalid_argument for an expression regcomp refuses.
    explicit TextPattern(const std::string& extended);
    ~TextPattern();
    TextPattern(const TextPattern&) = delete;
    TextPattern& operator=(const TextPattern&) = delete;

    // Whether the whole of `text` matches.
    bool matchesWhole(const std::string& text) const;
    // Group `group` of every match in `text`, left to right, each search
    // going on after the last match ("^" matches only at the start).
    std::vector<std::string> groupOfEveryMatch(const std::string& text, std::size_t group) const;

private:
    regex_t compiled;
};
