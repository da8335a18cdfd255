// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/sound_decoder.h"

#include "support/ogg_fixture.h"
#include "support/process_usage.h"
#include "support/temp_dir.h"
#include "support/tone_analysis.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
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
    const std::string bytes = readBack(file);
    return {bytes.begin(), bytes.end()};
}

bool startsWith(const std::vector<char>& whole, const std::vector<char>& prefix)
{
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// What libvorbisfile itself gives for a single-link file read the plain way
// (ov_read, 16-bit little-endian): the PCM in the stream's own channel count,
// and every error it reported on the way; a hole does not stop the reading.
struct ReaderOutput {
    std::vector<char> pcm;
    int channels = 0;
    std::vector<long> errors;
};

ReaderOutput readWithVorbisfile(const std::filesystem::path& file)
{
    ReaderOutput out;
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0)
        return out;
    out.channels = ov_info(&vf, -1)->channels;
    char chunk[4096];
    int link = 0;
    for (;;) {
        const long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link);
        if (got == 0)
            break;
        if (got < 0) {
            out.errors.push_back(got);
            if (got != OV_HOLE)
                break;
            continue;
        }
        out.pcm.insert(out.pcm.end(), chunk, chunk + got);
    }
    ov_clear(&vf);
    return out;
}

// The number of leading bytes two PCM sequences share, and of trailing ones.
std::size_t commonPrefix(const std::vector<char>& a, const std::vector<char>& b)
{
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

std::size_t commonSuffix(const std::vector<char>& a, const std::vector<char>& b)
{
    return static_cast<std::size_t>(std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());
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
        // More than two channels are mixed down to stereo: still every frame.
        {"three channels, an odd number of frames", 3, 44100, 20001, AL_FORMAT_STEREO16},
        {"six channels", 6, 48000, 20000, AL_FORMAT_STEREO16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write(std::string(c.name) + ".ogg", fixture::oggVorbisTones(c.channels, c.rate, c.frames));
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.pcm.size(), static_cast<std::size_t>(c.frames * std::min(c.channels, 2) * 2));
        // The whole stream's length is known up front: one allocation, with
        // room for one long block more, which a stream may give beyond what
        // its pages claim (untouched, it costs no memory).
        EXPECT_GE(d.pcm.capacity(), d.pcm.size());
        EXPECT_LE(d.pcm.capacity(), d.pcm.size() + 8192 * 2 * 2);
    }
}

TEST_F(DecodeOgg, MoreThanTwoChannelsMixDownToStereoByTheirVorbisPositions)
{
    // Every channel carries a tone of its own. In the stereo mix a front
    // channel stays on its side at full level, a centre goes into both sides
    // and a surround into its own side at -3 dB, and the LFE is left out.
    struct Position {
        double left, right;
        bool lfe;
    };
    const double minus3dB = std::sqrt(0.5);
    const Position L{1, 0, false}, R{0, 1, false}, C{minus3dB, minus3dB, false};
    const Position SL{minus3dB, 0, false}, SR{0, minus3dB, false}, LFE{0, 0, true};
    const Position unplaced{0, 0, false};
    const struct {
        const char* layout;
        std::vector<Position> positions;
    } cases[] = {
        {"3: L C R", {L, C, R}},
        {"4: FL FR RL RR", {L, R, SL, SR}},
        {"5: FL C FR RL RR", {L, C, R, SL, SR}},
        {"6 (5.1): FL C FR RL RR LFE", {L, C, R, SL, SR, LFE}},
        {"7 (6.1): FL C FR SL SR RC LFE", {L, C, R, SL, SR, C, LFE}},
        {"8 (7.1): FL C FR SL SR RL RR LFE", {L, C, R, SL, SR, SL, SR, LFE}},
        // The format gives no position past the eighth channel.
        {"9: 7.1 and one more", {L, C, R, SL, SR, SL, SR, LFE, unplaced}},
    };
    constexpr long rate = 44100;
    constexpr long frames = rate;
    // 0.8 s from 0.1 s: a whole number of cycles of every tone below.
    constexpr std::size_t from = rate / 10, length = rate * 8 / 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const int channels = static_cast<int>(c.positions.size());
        std::vector<double> hz;
        for (int ch = 0; ch < channels; ++ch)
            hz.push_back(c.positions[static_cast<std::size_t>(ch)].lfe ? 70.0 : 300.0 + 200.0 * ch);
        const auto file = dir.write("surround.ogg", fixture::oggVorbisSines(hz, rate, frames, 0.12));
        const ReaderOutput source = readWithVorbisfile(file);
        ASSERT_EQ(source.channels, channels);

        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, AL_FORMAT_STEREO16);
        EXPECT_EQ(d.rate, rate);
        ASSERT_EQ(d.pcm.size(), static_cast<std::size_t>(frames * 2 * 2)) << "every frame, in stereo";
        const std::vector<double> left = channelOf(d.pcm, 2, 0), right = channelOf(d.pcm, 2, 1);
        for (int ch = 0; ch < channels; ++ch) {
            SCOPED_TRACE(testing::Message() << "channel " << ch << ", " << hz[static_cast<std::size_t>(ch)] << " Hz");
            const Position& p = c.positions[static_cast<std::size_t>(ch)];
            const double in = toneAmplitude(channelOf(source.pcm, channels, ch), hz[static_cast<std::size_t>(ch)],
                                            rate, from, length);
            ASSERT_GT(in, 0.1) << "the file carries the tone in its own channel";
            EXPECT_NEAR(toneAmplitude(left, hz[static_cast<std::size_t>(ch)], rate, from, length), p.left * in, 0.003);
            EXPECT_NEAR(toneAmplitude(right, hz[static_cast<std::size_t>(ch)], rate, from, length), p.right * in, 0.003);
        }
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

TEST_F(DecodeOgg, ChainedFileOfOneFormatIsItsLinksOneAfterTheOther)
{
    const struct {
        const char* name;
        int channels;
        long rate;
        long frames[2];
    } cases[] = {
        {"mono, then mono", 1, 22050, {40000, 30000}},
        {"stereo, then stereo", 2, 48000, {60000, 9000}},
        // A first link of a single audio page: libvorbisfile opens such a
        // chain at the second link.
        {"short mono, then mono", 1, 22050, {3000, 30000}},
        {"short stereo, then short stereo", 2, 44100, {1000, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = dir.write("first.ogg", fixture::oggVorbisTones(c.channels, c.rate, c.frames[0], 1));
        const auto second = dir.write("second.ogg", fixture::oggVorbisTones(c.channels, c.rate, c.frames[1], 2));
        const auto chained = dir.write("chained.ogg", fixture::chainedOggVorbis(c.channels, c.rate, c.frames[0],
                                                                               c.channels, c.rate, c.frames[1]));
        const Decoded d = decode(chained);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, c.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(d.rate, c.rate);
        ASSERT_EQ(d.pcm.size(), static_cast<std::size_t>((c.frames[0] + c.frames[1]) * c.channels * 2));
        EXPECT_GE(d.pcm.capacity(), d.pcm.size()) << "the chain's whole length sizes the PCM";
        EXPECT_LE(d.pcm.capacity(), d.pcm.size() + 2 * 8192 * 2 * 2) << "room for a long block a link";

        std::vector<char> expected = decode(first).pcm;
        const std::vector<char> tail = decode(second).pcm;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_TRUE(d.pcm == expected) << "the links' PCM, one after the other";
    }
}

TEST_F(DecodeOgg, ChainedLinksTakeTheFirstLinksChannelsAndRate)
{
    // Each link a tone of its own pitch in every channel. Converted to the
    // first link's layout and rate, every link keeps its length in time and
    // its pitch; a link that needs no resampling is exactly its own decoding,
    // with a mono link doubled into both sides, a stereo one averaged into
    // mono, and more channels mixed down.
    struct Link {
        int channels;
        long rate;
        long frames;
        double hz;
    };
    const struct {
        const char* name;
        std::vector<Link> links;
    } cases[] = {
        {"mono, then stereo", {{1, 44100, 44100, 440}, {2, 44100, 44100, 660}}},
        {"stereo, then mono", {{2, 44100, 44100, 440}, {1, 44100, 30000, 660}}},
        {"stereo, then six channels", {{2, 44100, 30000, 440}, {6, 44100, 30000, 660}}},
        {"mono, then six channels", {{1, 44100, 30000, 440}, {6, 44100, 30000, 660}}},
        {"mono 44.1 kHz, then stereo 48 kHz", {{1, 44100, 44100, 440}, {2, 48000, 48000, 660}}},
        {"stereo 48 kHz, then mono 16 kHz", {{2, 48000, 48000, 440}, {1, 16000, 16000, 550}}},
        {"mono 22.05 kHz, then 44.1 kHz, then 22.05 kHz again",
         {{1, 22050, 22050, 440}, {1, 44100, 44100, 660}, {1, 22050, 22050, 550}}},
        // A first link of a single audio page: libvorbisfile opens the chain
        // at the second link.
        {"short mono 22.05 kHz, then stereo 44.1 kHz", {{1, 22050, 3000, 440}, {2, 44100, 44100, 660}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Link& head = c.links.front();
        const int outChannels = head.channels == 1 ? 1 : 2;
        std::string chain;
        std::vector<std::vector<char>> alone;  // each link decoded on its own
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            const Link& link = c.links[i];
            const std::string bytes = fixture::oggVorbisSines(std::vector<double>(static_cast<std::size_t>(link.channels), link.hz),
                                                              link.rate, link.frames, 0.3, static_cast<int>(i) + 1);
            chain += bytes;
            alone.push_back(decode(dir.write("link.ogg", bytes)).pcm);
        }
        const Decoded d = decode(dir.write("chained.ogg", chain));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(d.rate, head.rate);

        const std::size_t frameBytes = 2 * static_cast<std::size_t>(outChannels);
        ASSERT_EQ(d.pcm.size() % frameBytes, 0u);
        std::size_t at = 0;  // frame where the link starts in the output
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            const Link& link = c.links[i];
            SCOPED_TRACE(testing::Message() << "link " << i);
            const bool resampled = link.rate != head.rate;
            const double exactFrames = static_cast<double>(link.frames) * head.rate / link.rate;
            const auto frames = static_cast<std::size_t>(std::lround(exactFrames));
            if (!resampled) {
                // Byte for byte what the link decodes to on its own, in the
                // chain's layout.
                const std::vector<char>& own = alone[i];
                const int ownChannels = link.channels == 1 ? 1 : 2;
                const std::size_t ownFrames = own.size() / (2 * static_cast<std::size_t>(ownChannels));
                ASSERT_EQ(ownFrames, frames);
                ASSERT_LE((at + frames) * frameBytes, d.pcm.size());
                for (int ch = 0; ch < outChannels; ++ch) {
                    const std::vector<double> got = channelOf(d.pcm, outChannels, ch);
                    std::vector<double> want = channelOf(own, ownChannels, std::min(ch, ownChannels - 1));
                    if (ownChannels > outChannels) {  // averaged into mono
                        const std::vector<double> right = channelOf(own, 2, 1);
                        for (std::size_t n = 0; n < want.size(); ++n)
                            want[n] = (want[n] + right[n]) / 2;
                    }
                    std::size_t off = 0;
                    for (std::size_t n = 0; n < frames; ++n) {
                        if (std::abs(got[at + n] - want[n]) > 1.0 / 32768)
                            ++off;
                    }
                    EXPECT_EQ(off, 0u) << "frames of channel " << ch << " that are not the link's own";
                }
            }
            // Every channel sounds at the link's own pitch over the middle of
            // the link, wherever a resampler put its exact edges.
            for (int ch = 0; ch < outChannels; ++ch) {
                const std::vector<double> got = channelOf(d.pcm, outChannels, ch);
                const double hz = zeroCrossingHz(got, head.rate, at + frames / 5, frames * 3 / 5);
                EXPECT_NEAR(hz, link.hz, link.hz * 0.002) << "channel " << ch;
            }
            at += frames;
        }
        // A resampler may give a frame or two more or less at each end.
        const std::size_t total = d.pcm.size() / frameBytes;
        EXPECT_LE(total, at + 2 * c.links.size());
        EXPECT_GE(total + 2 * c.links.size(), at);
    }
}

TEST_F(DecodeOgg, LinkThatCannotBeResampledEndsTheSoundThereWithOneLine)
{
    // A second link claiming a rate more than 256 times the first's: beyond
    // what the resampler converts.
    const std::string first = fixture::oggVorbisSines({440}, 8000, 8000, 0.3, 1);
    const std::string second = fixture::withRate(fixture::oggVorbisSines({660}, 8000, 8000, 0.3, 2), 8000L * 300);
    const std::string third = fixture::oggVorbisSines({550}, 8000, 8000, 0.3, 3);
    const Decoded alone = decode(dir.write("first.ogg", first));
    ASSERT_TRUE(alone.ok);

    testing::internal::CaptureStderr();
    const Decoded d = decode(dir.write("chained.ogg", first + second + third));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.format, AL_FORMAT_MONO16);
    EXPECT_EQ(d.rate, 8000);
    EXPECT_TRUE(d.pcm == alone.pcm) << "the first link is kept, nothing after it";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("chained.ogg"), std::string::npos) << said;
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

// Four seconds of stereo, decoded whole, to damage in its audio pages.
class DecodeFaultyOgg : public DecodeOgg {
protected:
    void SetUp() override
    {
        full = decode(dir.write("whole.ogg", whole));
        ASSERT_TRUE(full.ok);
        ASSERT_GT(audio, 0u);
        ASSERT_LT(audio, whole.size() / 2);
        ASSERT_GT(pages.size(), firstAudio + 10);
    }

    // The byte at `at` (0 to 1) of the audio pages.
    std::size_t inAudio(double at) const
    {
        return audio + static_cast<std::size_t>(static_cast<double>(whole.size() - audio) * at);
    }
    // The audio page at `at` (0 to 1) of the audio pages.
    std::size_t pageAt(double at) const
    {
        return firstAudio + static_cast<std::size_t>(static_cast<double>(pages.size() - 1 - firstAudio) * at);
    }

    const std::string whole = fixture::oggVorbisTones(2, 44100, 4 * 44100);
    const std::size_t audio = fixture::oggAudioStart(whole);
    const std::vector<fixture::OggPage> pages = fixture::oggPages(whole);
    const std::size_t firstAudio = fixture::firstAudioPage(pages);
    Decoded full;
};

TEST_F(DecodeFaultyOgg, FileCutOffKeepsWhatCameBeforeTheCut)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut off at 30%", fixture::cutOff(whole, inAudio(0.3))},
        {"cut off half-way", fixture::cutInHalf(whole)},
        {"cut off at 90%", fixture::cutOff(whole, inAudio(0.9))},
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

TEST_F(DecodeFaultyOgg, DamagedPageLeavesAGapAndDecodingGoesOn)
{
    // A page that fails its checksum is skipped; libvorbisfile reports the
    // hole and then decodes what follows, as the reference decoder plays it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the page at 30%", fixture::withDamagedPage(whole, pageAt(0.3))},
        {"the middle page", fixture::withDamagedPage(whole, pageAt(0.5))},
        {"one byte at 40%", fixture::damaged(whole, inAudio(0.4))},
        {"one byte at 70%", fixture::damaged(whole, inAudio(0.7))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.write("damaged.ogg", c.bytes);
        const ReaderOutput reader = readWithVorbisfile(file);
        EXPECT_EQ(reader.errors, std::vector<long>{OV_HOLE}) << "libvorbisfile reports one hole";

        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.format, AL_FORMAT_STEREO16);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_TRUE(d.pcm == reader.pcm) << "all that libvorbisfile decodes, the hole skipped";
        // Only a stretch around the lost page is missing or different: the
        // sound before it and the sound after it are the whole file's.
        const std::size_t before = commonPrefix(d.pcm, full.pcm), after = commonSuffix(d.pcm, full.pcm);
        const std::size_t changed = d.pcm.size() - std::min(d.pcm.size(), before + after);
        const std::size_t lost = full.pcm.size() - d.pcm.size();
        std::printf("%s: lost %zu frames, %zu frames after the hole differ\n", c.what, lost / 4, changed / 4);
        EXPECT_GT(lost, 0u);
        EXPECT_LT(lost, full.pcm.size() / 4) << "more than a page's worth is missing";
        EXPECT_LE(changed, 2048u * 4) << "more than a block after the hole differs from the whole file";
        EXPECT_GT(after, full.pcm.size() / 5) << "the sound after the hole is missing";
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

TEST_F(DecodeOgg, APipeOrADeviceIsRefusedWithoutWaiting)
{
    // A FIFO with no writer would keep an open() for reading waiting
    // forever, and /dev/zero would be read forever: both are refused at
    // once, before any decoder sees them. (The bound only a hang breaks.)
    const auto pipe = dir.path() / "pipe.ogg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto zero = dir.path() / "zero.ogg";
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& file : {pipe, zero}) {
        SCOPED_TRACE(file);
        auto decoding = std::async(std::launch::async, [file] { return decode(file); });
        ASSERT_EQ(decoding.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the decoder waits";
        const Decoded d = decoding.get();
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.pcm.empty());
    }
}

TEST_F(DecodeOgg, ChainOfLinksLongerThanTheirPagesSayIsAllocatedOnce)
{
    // Links cut from longer streams (their last pages do not end them, as
    // in a recording of a radio stream): libvorbisfile gives each a few
    // hundred frames more than its pages claim. Room for that is set aside
    // up front, so the PCM is never moved to a larger block, which would
    // hold it twice over at the peak.
    std::string chain;
    std::size_t claimedBytes = 0;
    for (int link = 0; link < 4; ++link) {
        const long frames = 60000 + 1000 * link;
        chain += fixture::withoutEndOfStream(fixture::oggVorbisTones(2, 44100, frames, link + 1));
        claimedBytes += static_cast<std::size_t>(frames) * 2 * 2;
    }
    const Decoded d = decode(dir.write("cut-links.ogg", chain));
    ASSERT_TRUE(d.ok);
    std::printf("%zu bytes claimed, %zu decoded, %zu reserved\n", claimedBytes, d.pcm.size(), d.pcm.capacity());
    ASSERT_GT(d.pcm.size(), claimedBytes) << "the links give no more than they claim: nothing is shown";
    EXPECT_GE(d.pcm.capacity(), d.pcm.size());
    EXPECT_LE(static_cast<double>(d.pcm.capacity()), 1.1 * static_cast<double>(d.pcm.size()))
        << "the PCM was moved to a larger block: twice the sound at the peak";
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
    const std::string stereo = fixture::oggVorbisTones(2, 44100, 60000);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"mono", fixture::oggVorbisTones(1, 22050, 25000)},
        {"stereo", stereo},
        // oggdec decodes a chain only while channels and rate stay the same.
        {"chained", fixture::chainedOggVorbis(2, 44100, 60000, 2, 44100, 30000)},
        // oggdec goes on after a hole.
        {"damaged", fixture::withDamagedPage(stereo, fixture::oggPages(stereo).size() / 2)},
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
