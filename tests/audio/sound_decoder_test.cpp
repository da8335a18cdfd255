#include "audio/sound_decoder.h"

#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

struct Decoded {
    bool ok = false;
    std::vector<char> pcm;
    int format = -1;
    int rate = -1;
};

Decoded decode(const std::filesystem::path& file)
{
    Decoded d;
    d.ok = decodeOggVorbis(file.c_str(), d.pcm, d.format, d.rate);
    return d;
}

std::vector<char> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

bool startsWith(const std::vector<char>& whole, const std::vector<char>& prefix)
{
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

} // namespace

TEST(SoundType, IsTheLastThreeCharactersInLowerCase)
{
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"rain.ogg", "ogg"},
        {"rain.OGG", "ogg"},
        {"rain.oGg", "ogg"},
        {"/sounds/Wind.WAV", "wav"},
        {"xogg", "ogg"},          // no dot is looked for
        {"ogg", "ogg"},
        {"rain.ogg ", "gg "},     // a trailing blank is part of the type
        {"rain.mp3", "mp3"},
        {"sea.tar.OgG", "ogg"},
        {"x.\xc3\x84G", "\xc3\x84g"}, // bytes outside ASCII stay as they are
        {"ab", ""},
        {"a", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundType(c.path), c.type) << "path \"" << c.path << "\"";
}

class DecodeOgg : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(DecodeOgg, DecodesEveryFrameInTheFirstStreamsFormat)
{
    const struct {
        const char* name;
        int channels;
        long rate;
        long frames;
        int format;
    } cases[] = {
        {"mono", 1, 22050, 30000, AL_FORMAT_MONO16},
        {"stereo", 2, 44100, 50000, AL_FORMAT_STEREO16},
        // More than two channels are uploaded as stereo; the samples keep
        // their interleaving, all six channels of them.
        {"six channels", 6, 48000, 20000, AL_FORMAT_STEREO16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write(std::string(c.name) + ".ogg", fixture::oggVorbisTones(c.channels, c.rate, c.frames));
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.pcm.size(), static_cast<std::size_t>(c.frames * c.channels * 2));
        // The whole stream's length is known up front: one allocation.
        EXPECT_EQ(d.pcm.capacity(), d.pcm.size());
    }
}

TEST_F(DecodeOgg, AppendsToWhatThePcmAlreadyHolds)
{
    const auto file = dir.write("mono.ogg", fixture::oggVorbisTones(1, 22050, 4000));
    const Decoded alone = decode(file);
    ASSERT_TRUE(alone.ok);

    std::vector<char> pcm = {'a', 'b', 'c'};
    int format = 0, rate = 0;
    ASSERT_TRUE(decodeOggVorbis(file.c_str(), pcm, format, rate));
    ASSERT_EQ(pcm.size(), 3 + alone.pcm.size());
    EXPECT_EQ(std::string(pcm.begin(), pcm.begin() + 3), "abc");
    EXPECT_TRUE(std::equal(alone.pcm.begin(), alone.pcm.end(), pcm.begin() + 3));
}

TEST_F(DecodeOgg, ChainedFileAppendsEveryLinkUnderTheFirstLinksFormat)
{
    const struct {
        const char* name;
        int channels[2];
        long rates[2];
        long frames[2];
    } cases[] = {
        {"mono 22050 Hz, then stereo 44100 Hz", {1, 2}, {22050, 44100}, {40000, 30000}},
        {"stereo 48000 Hz, then mono 16000 Hz", {2, 1}, {48000, 16000}, {60000, 9000}},
        // A first link of a single audio page: libvorbisfile opens such a
        // chain at the second link.
        {"short mono, then stereo", {1, 2}, {22050, 44100}, {3000, 30000}},
        {"short stereo, then short stereo", {2, 2}, {44100, 44100}, {1000, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = dir.write("first.ogg", fixture::oggVorbisTones(c.channels[0], c.rates[0], c.frames[0], 1));
        const auto second = dir.write("second.ogg", fixture::oggVorbisTones(c.channels[1], c.rates[1], c.frames[1], 2));
        const auto chained = dir.write("chained.ogg", fixture::chainedOggVorbis(c.channels[0], c.rates[0], c.frames[0],
                                                                               c.channels[1], c.rates[1], c.frames[1]));
        const Decoded d = decode(chained);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, c.channels[0] == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(d.rate, c.rates[0]);
        ASSERT_EQ(d.pcm.size(), static_cast<std::size_t>(c.frames[0] * c.channels[0] * 2 + c.frames[1] * c.channels[1] * 2));
        EXPECT_EQ(d.pcm.capacity(), d.pcm.size()) << "each link's own channel count sizes the PCM";

        std::vector<char> expected = decode(first).pcm;
        const std::vector<char> tail = decode(second).pcm;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_TRUE(d.pcm == expected) << "the links' PCM, one after the other";
    }
}

TEST_F(DecodeOgg, StreamWithoutAudioGivesNoSamplesButItsFormat)
{
    const struct {
        int channels;
        long rate;
        int format;
    } cases[] = {
        {1, 11025, AL_FORMAT_MONO16},
        {2, 48000, AL_FORMAT_STEREO16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        const auto file = dir.write("silent.ogg", fixture::oggVorbisHeadersOnly(c.channels, c.rate));
        const Decoded d = decode(file);
        EXPECT_TRUE(d.ok);
        EXPECT_TRUE(d.pcm.empty());
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.rate, c.rate);
    }
}

TEST_F(DecodeOgg, FileCutOffOrDamagedKeepsWhatCameBeforeTheFault)
{
    const std::string whole = fixture::oggVorbisTones(2, 44100, 4 * 44100);
    const Decoded full = decode(dir.write("whole.ogg", whole));
    ASSERT_TRUE(full.ok);
    const std::size_t audio = fixture::oggAudioStart(whole);
    ASSERT_GT(audio, 0u);
    ASSERT_LT(audio, whole.size() / 2);
    const auto inAudio = [&](double at) {
        return audio + static_cast<std::size_t>(static_cast<double>(whole.size() - audio) * at);
    };

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut off at 30%", fixture::cutOff(whole, inAudio(0.3))},
        {"cut off half-way", fixture::cutInHalf(whole)},
        {"cut off at 90%", fixture::cutOff(whole, inAudio(0.9))},
        // A page that fails its checksum leaves a gap; decoding ends there.
        {"damaged at 40%", fixture::damaged(whole, inAudio(0.4))},
        {"damaged at 70%", fixture::damaged(whole, inAudio(0.7))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(dir.write("faulty.ogg", c.bytes));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, AL_FORMAT_STEREO16);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_FALSE(d.pcm.empty());
        EXPECT_LT(d.pcm.size(), full.pcm.size());
        EXPECT_TRUE(startsWith(full.pcm, d.pcm)) << "the faulty file's PCM is a prefix of the whole file's";
    }
}

TEST_F(DecodeOgg, LengthTheStreamClaimsIsOnlyAHint)
{
    // The last page's granule position gives the length. A huge one must not
    // make the decoder ask for memory it cannot have, nor overflow.
    const std::string ogg = fixture::oggVorbisTones(2, 44100, 30000);
    const Decoded honest = decode(dir.write("honest.ogg", ogg));
    ASSERT_TRUE(honest.ok);
    for (const long long granule : {1LL << 40, 1LL << 58, 0x7fffffffffffffffLL}) {
        SCOPED_TRACE(granule);
        Decoded d;
        ASSERT_NO_THROW(d = decode(dir.write("lying.ogg", fixture::withLastGranule(ogg, granule))));
        ASSERT_TRUE(d.ok);
        // The samples are the same; only the last block goes untrimmed.
        EXPECT_GE(d.pcm.size(), honest.pcm.size());
        EXPECT_LE(d.pcm.size(), honest.pcm.size() + 8192 * 2 * 2);
        EXPECT_TRUE(startsWith(d.pcm, honest.pcm));
    }
}

TEST_F(DecodeOgg, ReadsAStreamThatCannotSeek)
{
    // Through a pipe the length is unknown: the PCM grows as it decodes.
    // (A chain does not go through whole: without seeking, libvorbisfile
    // reports a gap where a link ends, and a gap ends decoding.)
    const std::string ogg = fixture::oggVorbisTones(2, 44100, 70000);
    const Decoded fromFile = decode(dir.write("stereo.ogg", ogg));
    ASSERT_TRUE(fromFile.ok);

    const auto pipe = dir.path() / "pipe.ogg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN); // a decoder that stops early must fail the test, not end it
    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        out.write(ogg.data(), static_cast<std::streamsize>(ogg.size()));
    });
    const Decoded d = decode(pipe);
    writer.join();

    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.format, AL_FORMAT_STEREO16);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.pcm.size(), 70000u * 2 * 2);
    EXPECT_TRUE(d.pcm == fromFile.pcm);
}

TEST_F(DecodeOgg, RejectedFilesLeaveEverythingUntouched)
{
    const std::string ogg = fixture::oggVorbisTones(1, 22050, 2000);
    const struct {
        const char* name;
        std::filesystem::path file;
    } cases[] = {
        {"missing", dir.path() / "missing.ogg"},
        {"a directory", dir.path()},
        {"empty", dir.write("empty.ogg", "")},
        {"text named .ogg", dir.write("text.ogg", "this is no Ogg Vorbis stream, only text\n")},
        {"WAV named .ogg", dir.write("wave.ogg", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(40, '\0'))},
        {"cut inside the headers", dir.write("headers.ogg", fixture::cutOff(ogg, 60))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> pcm = {'k', 'e', 'e', 'p'};
        int format = 1234, rate = 5678;
        EXPECT_FALSE(decodeOggVorbis(c.file.c_str(), pcm, format, rate));
        EXPECT_EQ(std::string(pcm.begin(), pcm.end()), "keep");
        EXPECT_EQ(format, 1234);
        EXPECT_EQ(rate, 5678);
    }
}

TEST_F(DecodeOgg, ClosesTheFileItOpened)
{
    const auto notOgg = dir.write("text.ogg", std::string(5000, 'x'));
    const auto ogg = dir.write("mono.ogg", fixture::oggVorbisTones(1, 22050, 3000));
    const auto cut = dir.write("cut.ogg", fixture::cutInHalf(fixture::oggVorbisTones(1, 22050, 30000)));

    const std::size_t before = openDescriptors();
    for (int i = 0; i < 50; ++i) {
        Decoded d;
        EXPECT_FALSE(decodeOggVorbis(notOgg.c_str(), d.pcm, d.format, d.rate));
        EXPECT_TRUE(decodeOggVorbis(ogg.c_str(), d.pcm, d.format, d.rate));
        EXPECT_TRUE(decodeOggVorbis(cut.c_str(), d.pcm, d.format, d.rate));
    }
    EXPECT_EQ(openDescriptors(), before);
}

class DecodeOggLikeOggdec : public DecodeOgg {
protected:
    void SetUp() override
    {
        if (std::system("command -v oggdec >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "oggdec (vorbis-tools) is not on PATH";
    }

    std::vector<char> oggdec(const std::filesystem::path& in)
    {
        const auto out = dir.path() / "oggdec.raw";
        std::filesystem::remove(out);
        const std::string command = "oggdec --quiet --raw --bits 16 --endianness 0 --sign 1 -o '"
                                  + out.string() + "' '" + in.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readBytes(out);
    }
};

TEST_F(DecodeOggLikeOggdec, PcmIsByteForByteTheSame)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"mono", fixture::oggVorbisTones(1, 22050, 25000)},
        {"stereo", fixture::oggVorbisTones(2, 44100, 60000)},
        // oggdec decodes a chain only while channels and rate stay the same.
        {"chained", fixture::chainedOggVorbis(2, 44100, 60000, 2, 44100, 30000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write(std::string(c.name) + ".ogg", c.bytes);
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        const std::vector<char> reference = oggdec(file);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(d.pcm.size(), reference.size());
        EXPECT_TRUE(d.pcm == reference);
    }
}
