// SPDX-License-Identifier: GPL-3.0-or-later
// An installation made to hurt: files of no length, folders where files
// should be, unreadable and enormous files, thousands of sounds, bytes that
// are no text, cut and lying sound files, pictures that are not pictures. The
// player loads every ambience of it, survives and keeps running.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/statbmp.h>

#include "robustness_fixture.h"
#include "support/ogg_fixture.h"
#include "support/wav_fixture.h"

namespace fs = std::filesystem;

namespace {

// Loads ambiences made of malformed, missing or unreadable files and checks what they leave in the
// engine: the sound entries, the voices' OpenAL objects and the picture. Each test writes its
// files first, then opens the window, then chooses ambiences by their place in the catalogue. A
// sound that cannot be loaded still counts as an entry and has a silent voice, so the expected
// counts follow the description's lines and not the files that work.
class HostilePack : public RobustnessTest {
protected:
    struct Ambience {
        std::string what;
        std::string description;   // the text of its description file
        // Picture lines do not count, while sounds whose files are missing do: one picture and two
        // missing sounds give 2.
        std::size_t entries;       // sound entries it gives
    };

    // Writes each ambience's description as data/<n>.txt, then loads them
    // all, one after the other.
    void loadEach(const std::vector<Ambience>& ambiences)
    {
        std::vector<std::pair<std::string, std::string>> files;
        // Ambience i becomes "i.txt", and the loop below chooses by the same i, so the catalogue
        // has to keep this order.
        for (std::size_t i = 0; i < ambiences.size(); ++i)
            files.emplace_back(std::to_string(i) + ".txt", ambiences[i].description);
        writeAmbiences(files);
        openQuietWindow();
        for (std::size_t i = 0; i < ambiences.size(); ++i) {
            SCOPED_TRACE(ambiences[i].what);
            chooseQuietly(static_cast<int>(i));
            // An expectation and not an assertion, so that one bad ambience does not keep the
            // later ones from being loaded on top of it.
            EXPECT_EQ(window->engine.soundEntries.size(), ambiences[i].entries);
            EXPECT_EQ(window->statusLine->GetValue(), "Finished Loading Audio Data...");
            expectAlive();
        }
    }

    // Bytes of a WAV file changed in place: `at` gets the little-endian
    // `value` of `width` bytes.
    static std::string patched(std::string bytes, std::size_t at, std::uint32_t value, int width)
    {
        // The lowest byte goes first: 0x1234 with width 2 at 20 puts 0x34 at 20 and 0x12 at 21.
        // The caller keeps at + width within the string. The bytes are a copy, so one good WAV can
        // serve many patches.
        for (int i = 0; i < width; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    }

    // Every voice holds a buffer OpenAL can describe, or is silent.
    void expectVoicesSane()
    {
        for (std::size_t i = 0; i < window->engine.buffers.size(); ++i) {
            SCOPED_TRACE(i);
            const ALuint buffer = window->engine.buffers[i];
            // 0 is OpenAL's name for no buffer, which is how a voice without sound data may
            // appear; there is nothing to query.
            if (buffer == 0)
                continue;
            EXPECT_TRUE(alIsBuffer(buffer));
            // A query that fails leaves the variable untouched, so starting at -1 makes the check
            // below fail instead of passing by chance.
            ALint size = -1;
            alGetBufferi(buffer, AL_SIZE, &size);
            EXPECT_GE(size, 0);
        }
    }
};

TEST_F(HostilePack, EmptyFilesAndFoldersWhereFilesShouldBe)
{
    writeSound("sounds/good.wav");
    install.write("sounds/zero.wav", "");
    install.write("sounds/zero.ogg", "");
    install.write("images/zero.jpg", "");
    // On Linux a folder can be opened for reading and fails only at the first read, so a check of
    // the open alone would not catch these.
    fs::create_directories(install.path() / "sounds/folder.wav");
    fs::create_directories(install.path() / "sounds/folder.ogg");
    fs::create_directories(install.path() / "images/folder.jpg");

    // The good ambience leads so that the bad ones have something loaded to replace. A folder as
    // picture, with no sound line, gives 0 entries.
    const std::vector<Ambience> ambiences = {
        {"a good ambience first", "sounds/good.wav:false:0:false:true\n", 1},
        {"an empty description", "", 0},
        {"sounds of no length",
         "sounds/zero.wav:false:0:false:true\nsounds/zero.ogg:true:1:true:false\n", 2},
        {"sounds that are folders",
         "sounds/folder.wav:false:0:false:true\nsounds/folder.ogg:false:0:true:false\n", 2},
        {"a picture of no length", "image=images/zero.jpg\nsounds/good.wav:false:0:false:true\n", 1},
        {"a picture that is a folder", "image=images/folder.jpg\n", 0},
        {"a picture and sounds in a missing folder",
         "image=nowhere/x.jpg\nnowhere/a.wav:false:0:false:true\nnowhere/b.ogg:false:0:false:true\n", 2},
    };
    loadEach(ambiences);
    // By now just the last ambience's voices exist, those of the two files in the missing folder.
    expectVoicesSane();
    // A picture that could not be read leaves a blank one, never a broken one.
    EXPECT_TRUE(window->pictureBitmap->GetBitmap().IsOk());
}

TEST_F(HostilePack, DescriptionThatIsAFolderKeepsThePreviousAmbience)
{
    writeSound("sounds/good.wav");
    writeAmbiences({{"good.txt", "sounds/good.wav:false:0:false:true\n"}, {"folder.txt", ""}});
    // The catalogue must name the file before it is swapped for a folder of the same name, so it
    // is first written as an ordinary empty description.
    fs::remove(install.path() / "data/folder.txt");
    fs::create_directories(install.path() / "data/folder.txt");
    openQuietWindow();
    chooseQuietly(0);
    const std::string log = chooseQuietly(1);
    EXPECT_NE(log.find("data/folder.txt"), std::string::npos) << log;
    // An assertion, because the next line reads entry 0.
    ASSERT_EQ(window->engine.soundEntries.size(), 1u);
    EXPECT_EQ(window->engine.soundEntries[0].fileName, "sounds/good.wav");
    expectAlive();
}

TEST_F(HostilePack, UnreadableFiles)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: file permissions do not stop reading";
    writeSound("sounds/good.wav");
    writeSound("sounds/locked.wav");
    install.write("sounds/locked.ogg", fixture::oggVorbisTones(1, 22050, 2000));
    install.write("images/locked.jpg", solidJpeg(200, 106, {1, 2, 3}));
    writeAmbiences({{"good.txt", "sounds/good.wav:false:0:false:true\n"},
                    {"locked.txt", "sounds/good.wav:false:0:false:true\n"},
                    {"sounds.txt", "image=images/locked.jpg\nsounds/locked.wav:false:0:false:true\n"
                                   "sounds/locked.ogg:false:0:false:true\n"}});
    // Permissions go last, once everything is written. Removing the files later depends on their
    // folder's permissions, not on their own.
    for (const char* file : {"data/locked.txt", "sounds/locked.wav", "sounds/locked.ogg", "images/locked.jpg"})
        fs::permissions(install.path() / file, fs::perms::none);
    openQuietWindow();

    chooseQuietly(0);
    const std::string log = chooseQuietly(1);
    EXPECT_NE(log.find("data/locked.txt"), std::string::npos) << log;
    EXPECT_EQ(window->engine.soundEntries.size(), 1u) << "the previous ambience stays";
    expectAlive();

    chooseQuietly(2);
    ASSERT_EQ(window->engine.soundEntries.size(), 2u);
    // The two formats are silent in different ways: the WAV voice has no buffer at all, while the
    // Ogg voice has a real buffer of size 0.
    EXPECT_EQ(window->engine.buffers[0], 0u) << "an unreadable WAV is a silent voice";
    ALint size = -1;
    alGetBufferi(window->engine.buffers[1], AL_SIZE, &size);
    EXPECT_EQ(size, 0) << "an unreadable Ogg is a silent voice";
    expectAlive();
}

TEST_F(HostilePack, EnormousLines)
{
    writeSound("sounds/good.wav");
    const std::string huge(10 * 1024 * 1024, 'x');
    // A line without a colon is still one sound entry, and so is one of nothing but colons, whose
    // name is empty. In the second case the count of 3 shows that the huge line neither swallows
    // the good line after it nor breaks in two, although it alone ends in CR LF.
    const std::vector<Ambience> ambiences = {
        {"a 10 MB line without a line end", huge, 1},
        {"a 10 MB sound line among good ones",
         "sounds/good.wav:false:0:false:true\n" + huge + ".wav:false:0:false:true\r\n" +
             "sounds/good.wav:false:0:true:false\n",
         3},
        {"a 10 MB picture name", "image=" + huge + ".jpg\nsounds/good.wav:false:0:false:true\n", 1},
        {"a 10 MB field of colons", std::string(10 * 1024 * 1024, ':'), 1},
    };
    loadEach(ambiences);
}

TEST_F(HostilePack, ThousandsOfSoundsOutnumberTheSources)
{
    install.write("sounds/a.wav", fixture::wavPcm16Ramps(1, 8000, 400));
    install.write("sounds/b.ogg", fixture::oggVorbisTones(1, 8000, 400));
    const char* lines[] = {
        "sounds/a.wav:false:0:false:true\n",  "sounds/b.ogg:true:1:false:true\n",
        "sounds/a.wav:false:2:true:false\n",  "sounds/missing.wav:false:0:true:false\n",
        "sounds/missing.ogg:true:0:false:true\n",
    };
    std::string description;
    // Each of the five lines comes 1000 times: 3000 entries have a file and 2000 do not, so even
    // the playable ones far outnumber the sources.
    for (int i = 0; i < 5000; ++i)
        description += lines[i % 5];
    writeAmbiences({{"many.txt", description}, {"one.txt", "sounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();

    chooseQuietly(0);
    ASSERT_EQ(window->engine.soundEntries.size(), 5000u);
    std::size_t voiced = 0;
    // A source of 0 marks a voice that got none.
    for (ALuint source : window->engine.sources)
        voiced += source != 0 ? 1 : 0;
    EXPECT_GT(voiced, 0u);
    EXPECT_LE(voiced, 256u) << "OpenAL Soft gives at most 256 sources";
    // The sources alive in OpenAL must be exactly those the engine holds; a higher number would
    // mean that some were lost track of.
    EXPECT_EQ(liveAudioObjects().first, static_cast<int>(voiced));
    expectVoicesSane();
    expectAlive();

    // The scheduler reaches the silent voices too: retriggers, ramps and
    // drifts over all 5000 entries.
    window->engine.setIntensityAuto(true);
    window->engine.setActivityAuto(true);
    for (int i = 0; i < 3000; ++i)
        tick();
    expectAlive();

    // Play and stop reach every voice, then a small ambience replaces them all.
    stop();
    play();
    stop();
    chooseQuietly(1);
    // One source and one buffer for the single sound: everything the 5000 entries held has been
    // released.
    EXPECT_EQ(liveAudioObjects(), std::make_pair(1, 1));
    expectAlive();
}

TEST_F(HostilePack, NulBytesAndInvalidUtf8InNames)
{
    writeSound("sounds/good.wav");
    // Built by length, because a plain literal converted to a string would end at the NUL. It is
    // joined with + for the same reason.
    const std::string nul(1, '\0');
    // The catalogue's own names and file names hold bytes that are no text.
    install.write("data/descriptor.lst",
                  "Caf\xe9 \xff\xfe:caf\xe9.txt\n"
                  "Nul" + nul + "name:nul.txt\n"
                  "Overlong \xc0\xaf \xed\xa0\x80:\xc0\xaf.txt\n"
                  "Missing:nul" + nul + "cut.txt\n" +
                  nul + nul + ":\n");
    install.write("data/caf\xe9.txt", "sounds/good.wav:false:0:false:true\n"
                                       "sounds/\xff\xfe.wav:false:0:false:true\n");
    // Cut at its NUL, the first name would be the existing sounds/good.wav, while the whole name
    // ends in .ogg. Code that mixes the two readings would open one format as the other.
    install.write("data/nul.txt", "sounds/good.wav" + nul + ".ogg:false:0:false:true\n" +
                                      nul + ":true:0:true:false\n"
                                      "image=images/" + nul + "x.jpg\n");
    install.write("data/\xc0\xaf.txt", "sounds/\xc3\x28.ogg:false:1:false:true\n");
    openQuietWindow();
    ASSERT_EQ(chooser()->GetCount(), 5u);

    // Two sounds, then two (the image line adds none), then one. The fourth names a file that does
    // not exist and the fifth has an empty file name, so the single entry of the third stays.
    const std::size_t entries[] = {2, 2, 1, 1, 1};  // the last two keep the one before
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        chooseQuietly(i);
        EXPECT_EQ(window->engine.soundEntries.size(), entries[i]);
        expectAlive();
    }
}

TEST_F(HostilePack, CutAndLyingSoundFiles)
{
    const std::string ogg = fixture::oggVorbisTones(2, 22050, 22050);
    const std::size_t audio = fixture::oggAudioStart(ogg);
    // The fixed cuts sit at structural edges. An Ogg page header has 27 bytes before its segment
    // table, and a first page with one segment and the 30-byte Vorbis identification header ends
    // at 58. The others fall around the start of the audio and one byte before the end.
    std::vector<std::size_t> cuts = {1, 4, 27, 28, 57, 58, audio - 1, audio, audio + 1, ogg.size() - 1};
    // Adds 39 evenly spaced cuts. Should one equal a cut above, the same file is written again and
    // listed twice, so the count of entries still holds.
    for (std::size_t n = 1; n < 40; ++n)
        cuts.push_back(ogg.size() * n / 40);
    std::string description;
    for (std::size_t cut : cuts) {
        const std::string name = "sounds/cut" + std::to_string(cut) + ".ogg";
        install.write(name, fixture::cutOff(ogg, cut));
        description += name + ":false:0:false:true\n";
    }

    // Offsets in a 16-bit PCM WAV: 4 RIFF size, 16 fmt size, 20 format,
    // 22 channels, 24 rate, 28 byte rate, 32 block align, 34 bits, 40 data size.
    const std::string wav = fixture::wavPcm16Ramps(2, 22050, 2000);
    // The sound has 2000 stereo frames of 4 bytes, 8000 bytes in all. So 100000 claims more than
    // there is, 3 is less than one frame, and 7999 leaves 1999 whole frames and 3 bytes over.
    const struct {
        const char* name;
        std::string bytes;
    } lying[] = {
        {"claims-4g", fixture::wavPcm16(2, 22050, fixture::ramps(2, 2000), 0xffffffffu)},
        {"claims-more", fixture::wavPcm16(2, 22050, fixture::ramps(2, 2000), 100000)},
        {"claims-less", fixture::wavPcm16(2, 22050, fixture::ramps(2, 2000), 3)},
        {"odd-data-size", fixture::wavPcm16(2, 22050, fixture::ramps(2, 2000), 7999)},
        {"riff-4g", patched(wav, 4, 0xffffffffu, 4)},
        {"fmt-4g", patched(wav, 16, 0xffffffffu, 4)},
        {"fmt-short", patched(wav, 16, 2, 4)},
        {"format-unknown", patched(wav, 20, 0x1234, 2)},
        {"channels-0", patched(wav, 22, 0, 2)},
        {"channels-65535", patched(wav, 22, 0xffff, 2)},
        {"rate-0", patched(wav, 24, 0, 4)},
        {"rate-4g", patched(wav, 24, 0xffffffffu, 4)},
        {"block-align-0", patched(wav, 32, 0, 2)},
        {"bits-0", patched(wav, 34, 0, 2)},
        {"bits-7", patched(wav, 34, 7, 2)},
        {"bits-65535", patched(wav, 34, 0xffff, 2)},
        {"header-only", wav.substr(0, 44)},
        {"cut-in-header", wav.substr(0, 30)},
        {"not-riff", "RIFX" + wav.substr(4)},
    };
    for (const auto& file : lying) {
        const std::string name = std::string("sounds/") + file.name + ".wav";
        install.write(name, file.bytes);
        description += name + ":false:0:true:false\n";
    }
    // A sound whose name says Ogg but holds a WAV, and the other way round.
    install.write("sounds/wav-inside.ogg", wav);
    install.write("sounds/ogg-inside.wav", ogg);
    description += "sounds/wav-inside.ogg:false:0:false:true\nsounds/ogg-inside.wav:false:0:false:true\n";

    // 49 cuts, 19 lying files and the 2 swapped ones make 70: no file may be dropped from the
    // entries, however broken.
    const std::size_t count = cuts.size() + std::size(lying) + 2;
    loadEach({{"cut Ogg and lying WAV files", description, count}});
    expectVoicesSane();
    // Let every voice play for a while: one-shots retrigger, gains ramp.
    play();
    window->engine.setIntensityAuto(true);
    window->engine.setActivityAuto(true);
    for (int i = 0; i < 2000; ++i)
        tick();
    expectAlive();
}

TEST_F(HostilePack, PicturesThatAreNotJpeg)
{
    writeSound("sounds/good.wav");
    const std::string jpeg = solidJpeg(200, 106, {90, 10, 10});
    install.write("images/text.jpg", "this is not a picture\n");
    install.write("images/wav.jpg", fixture::wavPcm16Ramps(1, 8000, 100));
    // Starts as a valid JPEG and ends in the middle, so a decoder may only notice after it has
    // begun.
    install.write("images/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    // Just the two bytes of the JPEG start marker, with nothing behind them.
    install.write("images/header.jpg", jpeg.substr(0, 2));
    install.write("images/png.jpg", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    // In a JPEG, 0xff announces a marker, and here the code that should follow never comes.
    install.write("images/noise.jpg", std::string(4096, '\xff'));
    install.write("images/good.jpg", jpeg);

    std::vector<Ambience> ambiences;
    // "good" is first, so the bad pictures follow a real one; "noise" is last, which is why its
    // name is expected below. The sound line after each picture must still give its entry.
    for (const char* name : {"good", "text", "wav", "cut", "header", "png", "noise"})
        ambiences.push_back({name, std::string("image=images/") + name + ".jpg\n"
                                   "sounds/good.wav:false:0:false:true\n", 1});
    loadEach(ambiences);
    // The name follows the chosen ambience even when its picture cannot be decoded, while the
    // bitmap must stay valid.
    EXPECT_EQ(window->pictureName, "images/noise.jpg");
    EXPECT_TRUE(window->pictureBitmap->GetBitmap().IsOk());
}

} // namespace

namespace {

// WAV files whose headers claim what cannot be: sizes of no whole frame,
// rates of nothing or beyond any device. Each voice keeps its own buffer,
// empty or holding the whole frames there are; reloading must not leave one
// behind each time.
TEST_F(HostilePack, WavFilesOfImpossibleSizesOrRatesLeaveNoBuffersBehind)
{
    // With 4 bytes to a stereo frame, 399 bytes hold 99 frames and 3 bytes, and 2 bytes hold none.
    // The rate 0xffffd111 does not fit a signed 32-bit int; read as one it would be -12015.
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"odd-data-size", fixture::wavPcm16(2, 22050, fixture::ramps(2, 100), 399)},
        {"half-a-frame", fixture::wavPcm16(2, 22050, fixture::ramps(2, 100), 2)},
        {"rate-0", fixture::wavPcm16(1, 0, fixture::ramps(1, 100))},
        {"rate-beyond-int", fixture::wavPcm16(1, 0xffffd111u, fixture::ramps(1, 100))},
    };
    writeSound("sounds/good.wav");
    // The good sound takes voice 0, so refused file i belongs to voice i + 1.
    std::string description = "sounds/good.wav:false:0:false:true\n";
    for (const auto& file : refused) {
        install.write(std::string("sounds/") + file.name + ".wav", file.bytes);
        description += std::string("sounds/") + file.name + ".wav:false:0:false:true\n";
    }
    writeAmbiences({{"refused.txt", description}});
    openQuietWindow();
    // The first load is followed by 19 reloads, so a single buffer left behind by each would show
    // as 19 too many in the final count.
    for (int n = 0; n < 20; ++n)
        chooseQuietly(0);
    // An assertion, because the loop below uses the buffer index, less one, to index both held and
    // refused.
    ASSERT_EQ(window->engine.buffers.size(), 1u + std::size(refused));
    const ALint held[] = {99 * 4, 0, 0, 0};  // 399 bytes: 99 whole stereo frames
    for (std::size_t i = 1; i < window->engine.buffers.size(); ++i) {
        ALint size = -1;
        alGetBufferi(window->engine.buffers[i], AL_SIZE, &size);
        EXPECT_EQ(size, held[i - 1]) << refused[i - 1].name;
    }
    const int voices = static_cast<int>(window->engine.sources.size());
    // Five voices, five sources and five buffers: the refused files own a buffer too, even when it
    // is empty, and nothing from earlier loads remains.
    EXPECT_EQ(liveAudioObjects(), std::make_pair(voices, voices));
    expectAlive();
}

} // namespace
