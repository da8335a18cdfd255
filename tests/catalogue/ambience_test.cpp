// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "catalogue/ambience.h"

namespace {
// Feeds hand-written text to the ambience parser at three levels: one sound line split into
// columns, one line sorted into a kind, and a whole description made of such lines. The first two
// are driven by tables of input and expected result. The whole-text tests then check what emerges
// when the two rules act together: the order of the entries, the indices of the one-shot entries
// among them, and the picture path. No files are read, so a failure here points at the parsing.
struct SoundLineCase {
    std::string line;
    std::string fileName;
    bool followsIntensity;
    int mixGroup;
    bool oneShot;
    bool looping;
};

TEST(ParseSoundLine, ColumnRules)
{
    // The three flags are true only when the field equals "true" in some mix of cases, so "no",
    // "yes" and "true " all read as false. The mix group is 0 or 1 only for exactly those
    // characters; "2", "x", "00", " 0" and an empty field all end up as 2. A sixth column, as in
    // the crow line, changes nothing.
    const SoundLineCase cases[] = {
        {"sounds/rain.ogg:true:0:false:true", "sounds/rain.ogg", true, 0, false, true},
        {"sounds/owl.wav:false:1:true:false", "sounds/owl.wav", false, 1, true, false},
        {"sounds/wind.ogg:TRUE:2:false:True", "sounds/wind.ogg", true, 2, false, true},
        {"sounds/crow.ogg:no:x:TRUE:no:extra", "sounds/crow.ogg", false, 2, true, false},
        // Every comparison takes the whole field.
        {"a.ogg: true:00:true :yes", "a.ogg", false, 2, false, false},
        {"a.ogg:tRuE: 0:True:TRUE", "a.ogg", true, 2, true, true},
        {"a.ogg:true::true:true", "a.ogg", true, 2, true, true},
        {"a.ogg:true:1", "a.ogg", true, 1, false, false},
        // Missing columns read like empty ones.
        {"a.ogg", "a.ogg", false, 2, false, false},
        {"", "", false, 2, false, false},
        {":::", "", false, 2, false, false},
        {" //x.ogg:true:0:false:true", " //x.ogg", true, 0, false, true},
    };
    for (const SoundLineCase& c : cases) {
        const SoundEntry entry = parseSoundLine(c.line);
        SCOPED_TRACE('"' + c.line + '"');
        EXPECT_EQ(entry.fileName, c.fileName);
        EXPECT_EQ(entry.followsIntensity, c.followsIntensity);
        EXPECT_EQ(entry.mixGroup, c.mixGroup);
        EXPECT_EQ(entry.oneShot, c.oneShot);
        EXPECT_EQ(entry.looping, c.looping);
    }
}

TEST(ClassifyLine, KindsInOrder)
{
    // Both prefixes count only at the very start of the line, and a comment wins over a picture,
    // as "//image=x.jpg" shows. The picture prefix ignores case but needs its equals sign, so
    // "image" alone is a sound line. Whatever matches neither prefix is a sound, the empty line
    // included.
    const std::pair<std::string, LineKind> cases[] = {
        {"// a comment", LineKind::Comment},
        {"//", LineKind::Comment},
        {"//image=x.jpg", LineKind::Comment},
        {"/ one slash", LineKind::Sound},
        {" // blank first", LineKind::Sound},
        {"image=pictures/forest.jpg", LineKind::Picture},
        {"IMAGE=pictures/forest.jpg", LineKind::Picture},
        {"ImAgE=", LineKind::Picture},
        {"image", LineKind::Sound},
        {" image=x.jpg", LineKind::Sound},
        {"", LineKind::Sound},
        {"sounds/rain.ogg:true:0:false:true", LineKind::Sound},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(classifyLine(line), kind) << '"' << line << '"';
}

TEST(ParseDescription, IndicesSkipCommentsAndPictures)
{
    const AmbienceDescription d = parseDescription(
        "// comment\nimage=images/a.jpg\nA.ogg:true:0:false:true\n// comment\nB.ogg:false:1:true:false\n");
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.entries[0].fileName, "A.ogg");
    EXPECT_EQ(d.entries[1].fileName, "B.ogg");
    // The index counts entries, not lines: B.ogg stands on the fifth line of the text but is entry
    // 1.
    EXPECT_EQ(d.oneShotIndices, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(d.picturePath, "images/a.jpg");
}

TEST(ParseDescription, OneShotIndicesFollowColumnFour)
{
    const AmbienceDescription d =
        parseDescription("a.ogg:x:0:true\nb.ogg:x:0:false\nc.ogg:x:0:TRUE\n");
    EXPECT_EQ(d.oneShotIndices, (std::vector<std::uint32_t>{0, 2}));
    // Checks the list in both directions: a one-shot entry missing from it fails, and so does a
    // listed entry whose own flag is false.
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        const bool listed = std::find(d.oneShotIndices.begin(), d.oneShotIndices.end(), i) !=
                            d.oneShotIndices.end();
        EXPECT_EQ(d.entries[i].oneShot, listed) << i;
    }
}

TEST(ParseDescription, PictureLines)
{
    // The last picture line wins; its path is the rest of the line, blanks kept.
    EXPECT_EQ(parseDescription("image=a.jpg\nIMAGE= b c.jpg \n").picturePath, " b c.jpg ");
    // An empty path is still a value, which keeps "image=" distinct from a text without a picture
    // line, where the optional stays unset.
    EXPECT_EQ(parseDescription("image=\n").picturePath, "");
    EXPECT_FALSE(parseDescription("a.ogg\n").picturePath.has_value());
}

TEST(ParseDescription, AByteOrderMarkAtTheVeryStartIsSkipped)
{
    // Saved by an editor that marks UTF-8: the first line keeps its kind.
    const AmbienceDescription comment = parseDescription("\xEF\xBB\xBF// Forest\nA.ogg:true:0:false:true\n");
    ASSERT_EQ(comment.entries.size(), 1u);
    EXPECT_EQ(comment.entries[0].fileName, "A.ogg");
    EXPECT_EQ(parseDescription("\xEF\xBB\xBFimage=a.jpg\n").picturePath, "a.jpg");
    // The literal is split after the mark because A is a hexadecimal digit and would otherwise be
    // read as part of the \xBF escape.
    const AmbienceDescription sound = parseDescription("\xEF\xBB\xBF" "A.ogg:true:0:true:true\n");
    ASSERT_EQ(sound.entries.size(), 1u);
    EXPECT_EQ(sound.entries[0].fileName, "A.ogg");
    EXPECT_EQ(sound.oneShotIndices, (std::vector<std::uint32_t>{0}));
    // Anywhere else it is part of the line.
    EXPECT_EQ(parseDescription("A.ogg\n\xEF\xBB\xBF// x\n").entries.size(), 2u);
}

TEST(ParseDescription, ALineOfColonsIsOneSilentEntry)
{
    // 16 MiB of colons must still give a single entry with default values, and the line after it
    // must keep its place as entry 1.
    const AmbienceDescription d = parseDescription(std::string(16u << 20, ':') + "\nA.ogg:true:1:true:true\n");
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.entries[0].fileName, "");
    EXPECT_EQ(d.entries[0].mixGroup, 2);
    EXPECT_TRUE(d.entries[1].looping);
    EXPECT_EQ(d.oneShotIndices, (std::vector<std::uint32_t>{1}));
}

TEST(ParseDescription, EmptyLineIsASoundEntry)
{
    const AmbienceDescription d = parseDescription("a.ogg:true:0:false:true\n\nb.ogg\n");
    ASSERT_EQ(d.entries.size(), 3u);
    // The empty line takes index 1 and pushes b.ogg to 2, so dropping such lines would shift later
    // one-shot indices.
    EXPECT_EQ(d.entries[1].fileName, "");
    EXPECT_FALSE(d.entries[1].oneShot);
    // The line end after the last line adds nothing.
    EXPECT_EQ(parseDescription("a.ogg\n").entries.size(), 1u);
    EXPECT_TRUE(parseDescription("").entries.empty());
}
}
