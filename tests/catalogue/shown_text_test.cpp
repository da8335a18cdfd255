// SPDX-License-Identifier: GPL-3.0-or-later
// Names from a pack as messages show them: as the window reads their bytes,
// and never able to drive the terminal they are printed on.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/shown_text.h"

namespace {

TEST(TerminalText, ControlCharactersAreWrittenOut)
{
    const struct {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain", "Rain on Leaves", "Rain on Leaves"},
        {"escape sequence that hides what follows", "a\x1b[8mb", "a\\x1b[8mb"},
        {"title-setting sequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"line ends and tabs", "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a backslash is doubled", "a\\x1b", "a\\\\x1b"},
        {"UTF-8 kept", "Caf\xc3\xa9 \xe6\xa3\xae", "Caf\xc3\xa9 \xe6\xa3\xae"},
        {"a C1 control in UTF-8 (CSI)", "a\xc2\x9b" "2Jb", "a\\x9b2Jb"},
        {"not UTF-8: read as Latin-1", "Caf\xe9", "Caf\xc3\xa9"},
        {"Latin-1's own C1 controls", "a\x9b" "2J\xe9", "a\\x9b2J\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalText(c.bytes), c.shown) << c.what;
}

TEST(Shortened, LongNamesAreCutOutsideACharacter)
{
    EXPECT_EQ(shortened("abcdef", 6), "abcdef");
    EXPECT_EQ(shortened("abcdefg", 6), "abcdef...");
    // "é" is two bytes: a cut inside it goes back before it.
    EXPECT_EQ(shortened("abcde\xc3\xa9", 6), "abcde...");
    EXPECT_EQ(shortened(std::string(10u << 20, 'x')).size(), longestShownName + 3);
    EXPECT_EQ(quotedForTerminal("a\x1b" "b"), "'a\\x1bb'");
    EXPECT_EQ(quotedForTerminal(std::string(300, 'y'), 4), "'yyyy...'");
}

TEST(AsUtf8, KeepsUtf8AndReadsTheRestAsLatin1)
{
    EXPECT_TRUE(isUtf8("plain \xe2\x82\xac"));
    EXPECT_FALSE(isUtf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(isUtf8("\xed\xa0\x80"));      // a surrogate
    EXPECT_FALSE(isUtf8("\xe2\x82"));          // cut short
    EXPECT_EQ(asUtf8("\xe2\x82\xac"), "\xe2\x82\xac");
    EXPECT_EQ(asUtf8("\xff\xfe"), "\xc3\xbf\xc3\xbe");
}

} // namespace
