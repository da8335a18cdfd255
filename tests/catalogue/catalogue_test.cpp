// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"

#include <string>

namespace {
using Names = std::vector<std::string>;

// Checks how catalogue text becomes parallel lists, where the same position in names, files and
// lines describes one ambience. A table covers line ends, blanks, colons and byte-order marks, and
// the later tests cover what may break the pairing: lines with one field, names that are too long,
// and more ambiences than are offered. Entries left out must not disturb the others, so these
// tests also check the line numbers and counts reported for them.
struct CatalogueCase {
    const char* what;
    std::string text;
    Names names;
    Names files;
};

TEST(ParseCatalogue, WorkedLinesAndEdgeCases)
{
    // The first field is the display name and the second the file; neither is trimmed. Where a
    // literal is split before "Forest", the F would otherwise be taken as another digit of the
    // \xBF escape.
    const CatalogueCase cases[] = {
        {"LF", "Forest:forest.txt\nSea:sea.txt\n", {"Forest", "Sea"}, {"forest.txt", "sea.txt"}},
        {"CR LF leaves no CR in a file name", "Forest:forest.txt\r\nSea:sea.txt\r\n",
         {"Forest", "Sea"}, {"forest.txt", "sea.txt"}},
        {"lone CR", "Forest:forest.txt\rSea:sea.txt", {"Forest", "Sea"}, {"forest.txt", "sea.txt"}},
        {"no final line end", "Forest:forest.txt\nSea:sea.txt", {"Forest", "Sea"},
         {"forest.txt", "sea.txt"}},
        {"empty lines skipped without shifting the pairing", "\nForest:forest.txt\n\n\nSea:sea.txt\n\n",
         {"Forest", "Sea"}, {"forest.txt", "sea.txt"}},
        {"blanks stay part of the fields", "Forest : forest.txt\n", {"Forest "}, {" forest.txt"}},
        {"a third field is ignored", "Forest:forest.txt:extra\n", {"Forest"}, {"forest.txt"}},
        {"empty second field", "Forest::forest.txt\n", {"Forest"}, {""}},
        {"empty first field", ":forest.txt\n", {""}, {"forest.txt"}},
        {"trailing colon after the file", "Forest:forest.txt:\n", {"Forest"}, {"forest.txt"}},
        {"a byte-order mark at the very start is skipped", "\xEF\xBB\xBF" "Forest:forest.txt\n",
         {"Forest"}, {"forest.txt"}},
        {"a second mark stays in the first name", "\xEF\xBB\xBF\xEF\xBB\xBF" "Forest:forest.txt\n",
         {"\xEF\xBB\xBF" "Forest"}, {"forest.txt"}},
        {"a mark on a later line stays in its name", "Forest:forest.txt\n\xEF\xBB\xBF" "Sea:sea.txt\n",
         {"Forest", "\xEF\xBB\xBF" "Sea"}, {"forest.txt", "sea.txt"}},
        {"a mark before an empty line", "\xEF\xBB\xBF\nForest:forest.txt\n", {"Forest"}, {"forest.txt"}},
        {"8-bit bytes kept", "For\xEAt:f\xF4ret.txt\n", {"For\xEAt"}, {"f\xF4ret.txt"}},
        {"empty file", "", {}, {}},
    };
    for (const CatalogueCase& c : cases) {
        const CatalogueLists lists = parseCatalogue(c.text);
        EXPECT_EQ(lists.names, c.names) << c.what;
        EXPECT_EQ(lists.files, c.files) << c.what;
    }
}

TEST(ParseCatalogue, SingleFieldLinesKeepTheListsPaired)
{
    // A name alone, a name followed only by colons, blanks, and only colons:
    // each is paired with an empty file name so later lines keep their files.
    const CatalogueLists lists =
        parseCatalogue("Alone\nForest:forest.txt\nTrailing::\n   \n:::\nSea:sea.txt\n");
    // Three blanks and a run of colons each make an entry, unlike a truly empty line, which makes
    // none. The colons give an empty name.
    EXPECT_EQ(lists.names, (Names{"Alone", "Forest", "Trailing", "   ", "", "Sea"}));
    EXPECT_EQ(lists.files, (Names{"", "forest.txt", "", "", "", "sea.txt"}));
    // Line numbers start at 1.
    EXPECT_EQ(lists.lines, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(lists.names.size(), lists.files.size());
}

TEST(ParseCatalogue, OverlongDisplayNamesAreLeftOutAndTheRestKept)
{
    // The limit is inclusive: a name of exactly longestDisplayName bytes is kept and one byte more
    // is refused.
    const std::string longest(longestDisplayName, 'n');
    const std::string tooLong(longestDisplayName + 1, 'n');
    // This line has no colon, so all 10 MiB of it are the name.
    const std::string huge(10u << 20, 'h');
    const std::string text = "First:first.txt\n" + tooLong + ":long.txt\n\n" + longest + ":longest.txt\n" + huge +
                             "\nLast:last.txt\n";
    const CatalogueLists lists = parseCatalogue(text);
    EXPECT_EQ(lists.names, (Names{"First", longest, "Last"}));
    EXPECT_EQ(lists.files, (Names{"first.txt", "longest.txt", "last.txt"}));
    EXPECT_EQ(lists.lines, (std::vector<std::size_t>{1, 4, 6}));
    ASSERT_EQ(lists.refused.size(), 2u);
    EXPECT_EQ(lists.refused[0].line, 2u);
    // The size reported is that of the name alone, without ":long.txt".
    EXPECT_EQ(lists.refused[0].bytes, tooLong.size());
    EXPECT_EQ(lists.refused[1].line, 5u);
    EXPECT_EQ(lists.refused[1].bytes, huge.size());

    // Lines are counted after a byte-order mark as without it.
    const CatalogueLists marked = parseCatalogue("\xEF\xBB\xBF" + tooLong + "\nA:a.txt\n");
    EXPECT_EQ(marked.lines, (std::vector<std::size_t>{2}));
    ASSERT_EQ(marked.refused.size(), 1u);
    EXPECT_EQ(marked.refused[0].line, 1u);
}

TEST(ParseCatalogue, AmbiencesPastTheMostOfferedAreLeftOutAndCounted)
{
    std::string text;
    // Fills the catalogue exactly to the limit, which must not yet count as going beyond it.
    for (std::size_t i = 0; i < mostAmbiences; ++i)
        text += "A" + std::to_string(i) + ":a.txt\n";
    const CatalogueLists full = parseCatalogue(text);
    EXPECT_EQ(full.names.size(), mostAmbiences);
    EXPECT_EQ(full.beyondMost, 0u);

    // Empty and overlong lines count for nothing; the rest past the most do.
    text += "\n" + std::string(2000, 'n') + ":x.txt\nOne:one.txt\nTwo:two.txt\n";
    // After the full catalogue come an empty line, an overlong name, One and Two. The 2000 bytes
    // have to exceed longestDisplayName for the second of these to be refused.
    const CatalogueLists over = parseCatalogue(text);
    EXPECT_EQ(over.names.size(), mostAmbiences);
    // The earliest entries are the ones kept, so the last name is still the one numbered
    // mostAmbiences - 1.
    EXPECT_EQ(over.names.back(), "A" + std::to_string(mostAmbiences - 1));
    EXPECT_EQ(over.files.size(), mostAmbiences);
    EXPECT_EQ(over.refused.size(), 1u);
    EXPECT_EQ(over.beyondMost, 2u);
    // The empty and the overlong line take numbers mostAmbiences + 1 and + 2, so One is on + 3.
    EXPECT_EQ(over.firstBeyondLine, mostAmbiences + 3);
}

TEST(ParseCatalogue, ALineOfColonsIsOneEmptyName)
{
    // The colons collapse to one entry with an empty name and file, and Sea keeps its own file.
    const CatalogueLists lists = parseCatalogue(std::string(16u << 20, ':') + "\nSea:sea.txt\n");
    EXPECT_EQ(lists.names, (Names{"", "Sea"}));
    EXPECT_EQ(lists.files, (Names{"", "sea.txt"}));
}
}
