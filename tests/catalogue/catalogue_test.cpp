#include <gtest/gtest.h>

#include "catalogue/catalogue.h"

namespace {
using Names = std::vector<std::string>;

struct CatalogueCase {
    const char* what;
    std::string text;
    Names names;
    Names files;
};

TEST(ParseCatalogue, WorkedLinesAndEdgeCases)
{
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
        {"a byte-order mark stays in the first name", "\xEF\xBB\xBF" "Forest:forest.txt\n",
         {"\xEF\xBB\xBF" "Forest"}, {"forest.txt"}},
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
    EXPECT_EQ(lists.names, (Names{"Alone", "Forest", "Trailing", "   ", "", "Sea"}));
    EXPECT_EQ(lists.files, (Names{"", "forest.txt", "", "", "", "sea.txt"}));
    ASSERT_EQ(lists.names.size(), lists.files.size());
}
}
