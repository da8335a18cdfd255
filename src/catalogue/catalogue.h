// The catalogue list: one ambience a line, its display name and the name of
// its description file separated by a colon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* catalogueListPath = "data/descriptor.lst";

struct CatalogueLists {
    std::vector<std::string> names;  // chooser items, in file order
    std::vector<std::string> files;  // description file of each name, same index
};

// Parses the catalogue's bytes. Every line with a field adds a name and a
// file; a line with a single field pairs its name with an empty file name, so
// the two lists always stay the same length. Further fields are ignored.
CatalogueLists parseCatalogue(std::string_view text);
