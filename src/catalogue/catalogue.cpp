// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue.h"

#include "catalogue/text_fields.h"

// Reads the list in one pass and skips, refuses, counts or keeps each line. The names, files and
// lines of a kept ambience are added together, so one index serves all three.
CatalogueLists parseCatalogue(std::string_view text)
{
    CatalogueLists lists;
    LineReader lines(withoutByteOrderMark(text));
    std::size_t number = 0;
    for (std::string_view line; lines.next(line);) {
        ++number;
        const LineFields fields = splitFields(line, 2);
        if (fields.count == 0)
            continue;
        if (fields.first[0].size() > longestDisplayName) {
            lists.refused.push_back({number, fields.first[0].size()});
            continue;
        }
        if (lists.names.size() == mostAmbiences) {
            // Tests the count before raising it, so only the first surplus ambience sets the line.
            if (lists.beyondMost++ == 0)
                lists.firstBeyondLine = number;
            continue;
        }
        lists.names.emplace_back(fields.first[0]);
        // A name without a file would shift every later pairing.
        lists.files.emplace_back(fields.count > 1 ? fields.first[1] : std::string_view{});
        lists.lines.push_back(number);
    }
    return lists;
}
