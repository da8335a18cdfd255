// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list: one ambience a line, its display name and the name of
// its description file separated by a colon.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* catalogueListPath = "data/descriptor.lst";

// The longest display name offered, in bytes: far more than a chooser can
// show, and a longer one costs the toolkit dearly to measure and draw.
inline constexpr std::size_t longestDisplayName = 1024;

// The most ambiences offered: far more than anyone chooses from, and each
// costs the chooser (a menu item) at start-up.
inline constexpr std::size_t mostAmbiences = 10000;

// A line whose display name is too long: the ambience is left out.
struct RefusedName {
    std::size_t line = 0;   // 1-based, counting every line of the file
    std::size_t bytes = 0;  // the display name's length
};

struct CatalogueLists {
    std::vector<std::string> names;    // chooser items, in file order
    std::vector<std::string> files;    // description file of each name, same index
    std::vector<std::size_t> lines;    // the catalogue line of each name, 1-based
    std::vector<RefusedName> refused;  // lines left out, in file order
    // Ambiences past `mostAmbiences`, left out: how many, and the line of the first.
    std::size_t beyondMost = 0;
    std::size_t firstBeyondLine = 0;
};

// Parses the catalogue's bytes; a UTF-8 byte-order mark at the very start is
// ignored. Every line with a field adds a name and a file; a line with a
// single field pairs its name with an empty file name, so the two lists always
// stay the same length. Further fields are ignored. A display name longer
// than `longestDisplayName` leaves its line out, noted in `refused`; so do the
// ambiences after the first `mostAmbiences`, counted in `beyondMost`.
CatalogueLists parseCatalogue(std::string_view text);
