// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/text_fields.h"

namespace {
using Lines = std::vector<std::string>;

// Checks the text helpers on their own: reading lines, splitting at colons, skipping a byte-order
// mark and comparing without regard to case. Lines and fields come back as string views, so this
// helper and the one after it copy them into strings that can be compared with the tables. Very
// long inputs are included to pin down the counts and what is kept.
Lines allLines(std::string_view text)
{
    Lines lines;
    LineReader reader(text);
    for (std::string_view line; reader.next(line);)
        lines.emplace_back(line);
    return lines;
}

Lines strings(const std::vector<std::string_view>& views)
{
    return {views.begin(), views.end()};
}

struct LineCase {
    const char* what;
    std::string text;
    Lines lines;
};

TEST(LineReader, LineEndsAndEmptyLines)
{
    // CR LF is one line end, but CR CR and LF CR are two, with an empty line between them. A line
    // end closes a line and does not open another, so "\n" is one empty line and empty text has
    // none. The NUL case passes its length of 4, since the literal would otherwise stop at the
    // NUL.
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
        EXPECT_EQ(allLines(c.text), c.lines) << c.what;
}

struct FieldCase {
    std::string line;
    Lines fields;
};

TEST(SplitFields, ColonRuleCountsEveryFieldAndKeepsTheFirst)
{
    // Empty fields at the end are dropped, those before a filled field are kept:
    // "Forest::forest.txt" has three fields and "Forest:" one. A line of nothing but colons still
    // has one empty field, while an empty line has none.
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
    for (const FieldCase& c : cases) {
        SCOPED_TRACE('"' + c.line + '"');
        // A limit of 100 is more than any row needs, so all fields are kept.
        const LineFields all = splitFields(c.line, 100);
        EXPECT_EQ(strings(all.first), c.fields);
        EXPECT_EQ(all.count, c.fields.size());
        // Asked for fewer, the count stays and only the first are kept.
        const LineFields two = splitFields(c.line, 2);
        // The minimum keeps the end iterator inside rows with fewer than two fields.
        EXPECT_EQ(strings(two.first), Lines(c.fields.begin(), c.fields.begin() + std::min<std::size_t>(2, c.fields.size())));
        EXPECT_EQ(two.count, c.fields.size());
    }
}

TEST(SplitFields, HostileLinesCostTheirLengthOnly)
{
    // 100 MB of colons is one empty field, and keeps none of its pieces.
    const std::string colons(100u << 20, ':');
    const LineFields fields = splitFields(colons, 5);
    // The trailing rule applies to the count too, so 104,857,600 colons count as one field.
    EXPECT_EQ(fields.count, 1u);
    EXPECT_EQ(strings(fields.first), Lines{""});

    // A field far out on a long line still counts every column before it.
    const LineFields far = splitFields(std::string(1u << 20, ':') + "x", 2);
    // The 1,048,576 colons each end an empty field and the x adds one more, 1,048,577 in all, of
    // which two are kept.
    EXPECT_EQ(far.count, (1u << 20) + 1);
    EXPECT_EQ(strings(far.first), (Lines{"", ""}));

    // 10 MB of line ends, read one line at a time.
    const std::string ends(10u << 20, '\n');
    LineReader reader(ends);
    std::size_t lines = 0;
    std::size_t filled = 0;
    // The counter moves on only after a line was delivered, so the final call that returns false
    // is not counted.
    for (std::string_view line; reader.next(line); ++lines)
        filled += line.empty() ? 0 : 1;
    EXPECT_EQ(lines, ends.size());
    EXPECT_EQ(filled, 0u);
}

TEST(ByteOrderMark, OnlyOneAtTheVeryStart)
{
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string text;
        bool marked;
        std::string rest;
    } cases[] = {
        {"at the start", mark + "Forest:f.txt", true, "Forest:f.txt"},
        {"alone", mark, true, ""},
        {"a second one stays", mark + mark + "x", true, mark + "x"},
        {"not at the start", "x" + mark, false, "x" + mark},
        {"on the second line", "a\n" + mark + "b", false, "a\n" + mark + "b"},
        {"cut short", "\xEF\xBBx", false, "\xEF\xBBx"},
        {"a UTF-16 mark is no UTF-8 mark", "\xFF\xFEx", false, "\xFF\xFEx"},
        {"empty", "", false, ""},
    };
    // Both functions run on the same text so that they cannot disagree: where no mark is found,
    // the text must come back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(startsWithByteOrderMark(c.text), c.marked) << c.what;
        EXPECT_EQ(withoutByteOrderMark(c.text), c.rest) << c.what;
    }
}

TEST(EqualsIgnoringCase, WholeFieldOnly)
{
    EXPECT_TRUE(equalsIgnoringCase("TRUE", "true"));
    EXPECT_TRUE(equalsIgnoringCase("tRuE", "true"));
    // Blanks are not trimmed and a prefix is not a match, which the flag columns of a sound line
    // rely on.
    EXPECT_FALSE(equalsIgnoringCase(" true", "true"));
    EXPECT_FALSE(equalsIgnoringCase("true ", "true"));
    EXPECT_FALSE(equalsIgnoringCase("tru", "true"));
    EXPECT_FALSE(equalsIgnoringCase("yes", "true"));
    // Only ASCII letters fold: a Latin-1 capital is not its small letter.
    EXPECT_FALSE(equalsIgnoringCase("\xC9", "\xE9"));
}
}
