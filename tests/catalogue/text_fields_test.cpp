#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/text_fields.h"

namespace {
std::vector<std::string> strings(const std::vector<std::string_view>& views)
{
    return {views.begin(), views.end()};
}

using Lines = std::vector<std::string>;

struct LineCase {
    const char* what;
    std::string text;
    Lines lines;
};

TEST(SplitLines, LineEndsAndEmptyLines)
{
    const LineCase cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\nb", {"a", "b"}},
        {"mixed ends", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"empty lines kept", "a\n\nb\n", {"a", "", "b"}},
        {"CR CR is two line ends", "a\r\rb", {"a", "", "b"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"only a line end", "\n", {""}},
        {"empty text", "", {}},
        {"blanks kept", " a \n", {" a "}},
        {"NUL bytes kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(strings(splitLines(c.text)), c.lines) << c.what;
}

struct FieldCase {
    std::string line;
    Lines fields;
};

TEST(SplitFields, ColonRule)
{
    const FieldCase cases[] = {
        {"Forest:forest.txt", {"Forest", "forest.txt"}},
        {"Forest:forest.txt:extra", {"Forest", "forest.txt", "extra"}},
        {"Forest::forest.txt", {"Forest", "", "forest.txt"}},
        {":forest.txt", {"", "forest.txt"}},
        {"Forest:", {"Forest"}},
        {"Forest:forest.txt:", {"Forest", "forest.txt"}},
        {"Forest:forest.txt::::", {"Forest", "forest.txt"}},
        {":", {""}},
        {":::", {""}},
        {"", {}},
        {" ", {" "}},
        {"Forest : forest.txt ", {"Forest ", " forest.txt "}},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(strings(splitFields(c.line)), c.fields) << '"' << c.line << '"';
}

TEST(EqualsIgnoringCase, WholeFieldOnly)
{
    EXPECT_TRUE(equalsIgnoringCase("TRUE", "true"));
    EXPECT_TRUE(equalsIgnoringCase("tRuE", "true"));
    EXPECT_FALSE(equalsIgnoringCase(" true", "true"));
    EXPECT_FALSE(equalsIgnoringCase("true ", "true"));
    EXPECT_FALSE(equalsIgnoringCase("tru", "true"));
    EXPECT_FALSE(equalsIgnoringCase("yes", "true"));
    // Only ASCII letters fold: a Latin-1 capital is not its small letter.
    EXPECT_FALSE(equalsIgnoringCase("\xC9", "\xE9"));
}
}
