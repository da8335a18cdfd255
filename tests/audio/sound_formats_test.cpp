// SPDX-License-Identifier: GPL-3.0-or-later
// Every sound format the player reads, through the decoder its name
// chooses: the samples a voice gets (16-bit, one or two channels, at the
// file's rate), read back a piece at a time and again from the start; the
// samples of the WAV files read before libsndfile, which must not change;
// and the reasons given for what cannot be played.
#include "audio/sound_decoder.h"

#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "support/tone_analysis.h"
#include "support/wav_fixture.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr double toneHz = 441.0;

// A whole sound as a voice gets it.
struct Read {
    std::string problem;  // the reason, and the detail after " | "
    int channels = 0;
    int rate = 0;
    int format = 0;
    std::uint64_t expected = 0;
    std::vector<char> pcm;
    std::vector<char> again;  // read once more after starting over

    std::size_t frames() const { return channels ? pcm.size() / (2 * static_cast<std::size_t>(channels)) : 0; }
    std::int16_t sample(std::size_t index) const
    {
        return static_cast<std::int16_t>(static_cast<unsigned char>(pcm[2 * index]) |
                                         (static_cast<unsigned char>(pcm[2 * index + 1]) << 8));
    }
};

Read readSound(const std::filesystem::path& path)
{
    Read read;
    OpenedSound opened = openSound(path.string());
    if (!opened.reader) {
        read.problem = std::string(opened.problem.reason ? opened.problem.reason : "(no reason)") + " | " +
                       opened.problem.detail;
        return read;
    }
    SoundReader& reader = *opened.reader;
    read.channels = reader.channels();
    read.rate = reader.rate();
    read.format = reader.alFormat();
    read.expected = reader.expectedBytes();
    EXPECT_TRUE(readWholeSound(reader, read.pcm));
    EXPECT_FALSE(reader.read(read.pcm)) << "a sound that ended gave more";
    EXPECT_TRUE(reader.rewind());
    readWholeSound(reader, read.again);
    return read;
}

// `frames` frames of a 441 Hz sine at `amplitude` in every channel.
std::vector<float> tone(int channels, int rate, long frames, double amplitude = 0.5)
{
    return fixture::sines(std::vector<double>(static_cast<std::size_t>(channels), toneHz), rate, frames, amplitude);
}

std::string pcm16Bytes(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<char>(s & 0xff));
        bytes.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    return bytes;
}

class SoundFormats : public ::testing::Test {
protected:
    TempDir dir;
};

TEST(SoundFormat, TheNameChoosesTheDecoder)
{
    const struct {
        const char* path;
        SoundFormat format;
    } cases[] = {
        // The last three letters, in any case, with or without a dot.
        {"rain.ogg", SoundFormat::OggVorbis},
        {"rain.OgG", SoundFormat::OggVorbis},
        {"xogg", SoundFormat::OggVorbis},
        {"ogg", SoundFormat::OggVorbis},
        {"Wind.WAV", SoundFormat::Sndfile},
        {"windwav", SoundFormat::Sndfile},
        // The longer extensions, after a dot, in any case.
        {"bell.oga", SoundFormat::OggVorbis},
        {"bell.OGA", SoundFormat::OggVorbis},
        {"field.wave", SoundFormat::Sndfile},
        {"field.BWF", SoundFormat::Sndfile},
        {"night.rf64", SoundFormat::Sndfile},
        {"night.w64", SoundFormat::Sndfile},
        {"brook.flac", SoundFormat::Sndfile},
        {"BROOK.FLAC", SoundFormat::Sndfile},
        {"voice.opus", SoundFormat::Sndfile},
        {"song.mp3", SoundFormat::Sndfile},
        {"song.Mp3", SoundFormat::Sndfile},
        {"organ.aif", SoundFormat::Sndfile},
        {"organ.aiff", SoundFormat::Sndfile},
        {"organ.AIFC", SoundFormat::Sndfile},
        {"loop.caf", SoundFormat::Sndfile},
        {"sounds.flac/../rain.flac", SoundFormat::Sndfile},
        // Anything else reads nothing.
        {"flac", SoundFormat::Unknown},            // a longer extension needs its dot
        {"brook.flac ", SoundFormat::Unknown},     // a trailing blank is part of the name
        {"song.m4a", SoundFormat::Unknown},
        {"sounds.flac/rain", SoundFormat::Unknown}, // the dot of a folder
        {"ab", SoundFormat::Unknown},
        {"", SoundFormat::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundFormat(c.path), c.format) << "path \"" << c.path << "\"";
}

TEST_F(SoundFormats, EachIsReadAtItsRateChannelsAndPitch)
{
    const long frames = 30000;
    const std::vector<std::int16_t> ramp = fixture::ramps(2, frames);
    std::string cutWav = fixture::wavPcm16(1, 22050, fixture::ramps(1, frames), 4 * frames);
    cutWav.push_back('\x7f');  // half a sample after the last whole one
    // Written by libsndfile in `format`, or the bytes given.
    const struct {
        const char* name;
        int format;
        std::string bytes;
        int channels, rate;
        long slack;  // frames a lossy codec may add or leave out
        bool tone;   // a 441 Hz tone to measure
    } cases[] = {
        {"24-bit.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "", 2, 48000, 0, true},
        {"32-bit.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, "", 1, 44100, 0, true},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "", 1, 44100, 0, true},
        {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, "", 2, 44100, 0, true},
        {"a-law.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, "", 1, 8000, 0, true},
        {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, "", 2, 22050, 1100, true},
        {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, "", 1, 8000, 400, true},
        // Cut off part-way: the header claims twice the frames there are.
        {"cut-off.wav", 0, cutWav, 1, 22050, 0, false},
        // Written to a pipe: sizes that say "unknown".
        {"from-a-pipe.wav", 0, fixture::wavFile(1, 2, 44100, 16, pcm16Bytes(ramp), 0xffffffffu, 0xffffffffu), 2, 44100, 0, false},
        {"big.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, "", 2, 44100, 0, true},
        {"sony.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, "", 1, 44100, 0, true},
        {"apple.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "", 2, 44100, 0, true},
        {"apple.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, "", 1, 48000, 0, true},
        {"lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "", 2, 44100, 0, true},
        {"LOSSLESS-24.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "", 1, 96000, 0, true},
        {"speech.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, "", 2, 48000, 1000, true},
        {"song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "", 2, 44100, 2400, true},
        {"theme.oga", 0, fixture::oggVorbisSines({toneHz}, 44100, frames, 0.5), 1, 44100, 0, true},
        // Opus named as Ogg: libvorbisfile finds no Vorbis, libsndfile reads it.
        {"opus-inside.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, "", 1, 48000, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.format ? fixture::soundFile(c.format, c.channels, c.rate, tone(c.channels, c.rate, frames)) : c.bytes;
        const Read read = readSound(dir.write(c.name, bytes));
        ASSERT_EQ(read.problem, "");
        EXPECT_EQ(read.channels, c.channels);
        EXPECT_EQ(read.format, c.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(read.rate, c.rate);
        EXPECT_NEAR(static_cast<double>(read.frames()), static_cast<double>(frames), static_cast<double>(c.slack));
        EXPECT_EQ(read.pcm.size() % (2 * static_cast<std::size_t>(c.channels)), 0u);
        EXPECT_TRUE(read.again == read.pcm) << "starting over gives other samples";
        if (c.tone) {
            for (int channel = 0; channel < c.channels; ++channel) {
                const std::vector<double> heard = channelOf(read.pcm, c.channels, channel);
                const std::size_t from = heard.size() / 4, length = heard.size() / 2;
                EXPECT_NEAR(zeroCrossingHz(heard, c.rate, from, length), toneHz, 0.5) << "channel " << channel;
                EXPECT_NEAR(toneAmplitude(heard, toneHz, c.rate, from, length), 0.5, 0.05) << "channel " << channel;
            }
        }
    }
}

TEST_F(SoundFormats, WavSamplesAreWhatTheyWereBeforeLibsndfile)
{
    // The WAV files the player read before it read them with libsndfile
    // (8-bit and 16-bit PCM, µ-law) give the same samples as then, every
    // code of the file once: 16-bit samples unchanged; 8-bit ones, which
    // OpenAL played as (code - 128) / 128, now 16-bit at (code - 128) × 256,
    // the same level; µ-law by the G.711 table.
    std::string codes;
    for (int i = 0; i < 512; ++i)
        codes.push_back(static_cast<char>((i * 37 + 11) & 0xff));  // every byte value, twice
    const struct {
        const char* name;
        std::uint16_t tag, bits;
        int channels;
        int (*sample)(const std::string& data, std::size_t index);
    } cases[] = {
        {"8-bit mono", 1, 8, 1, [](const std::string& d, std::size_t i) { return (static_cast<unsigned char>(d[i]) - 128) * 256; }},
        {"8-bit stereo", 1, 8, 2, [](const std::string& d, std::size_t i) { return (static_cast<unsigned char>(d[i]) - 128) * 256; }},
        {"16-bit stereo", 1, 16, 2, [](const std::string& d, std::size_t i) {
             return static_cast<int>(static_cast<std::int16_t>(static_cast<unsigned char>(d[2 * i]) |
                                                               (static_cast<unsigned char>(d[2 * i + 1]) << 8)));
         }},
        {"mu-law mono", 7, 8, 1, [](const std::string& d, std::size_t i) { return fixture::muLawSample(static_cast<unsigned char>(d[i])); }},
        {"mu-law stereo", 7, 8, 2, [](const std::string& d, std::size_t i) { return fixture::muLawSample(static_cast<unsigned char>(d[i])); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readSound(dir.write("before.wav", fixture::wavFile(c.tag, c.channels, 8000, c.bits, codes)));
        ASSERT_EQ(read.problem, "");
        EXPECT_EQ(read.channels, c.channels);
        EXPECT_EQ(read.rate, 8000);
        const std::size_t samples = codes.size() * 8 / c.bits;
        ASSERT_EQ(read.pcm.size(), samples * 2);
        int wrong = 0;
        for (std::size_t i = 0; i < samples; ++i)
            wrong += read.sample(i) != c.sample(codes, i) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "of " << samples << " samples";
    }
}

TEST_F(SoundFormats, FinerSamplesAreDitheredToSixteenBits)
{
    // A 24-bit level a quarter of a 16-bit step above 1000 steps: rounding
    // alone would give 1000 everywhere; triangular dither of one step
    // either way spreads it over 999..1001 with the right mean. Beyond full
    // scale (a float file may go there) the samples clip.
    const long frames = 40000;
    const float level = (1000.25f) / 32768.0f;
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_FLAC | SF_FORMAT_PCM_24}) {
        SCOPED_TRACE(format);
        const bool isFloat = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
        std::vector<float> samples(static_cast<std::size_t>(frames), level);
        if (isFloat) {
            samples[100] = 1.5f;
            samples[101] = -1.5f;
        }
        const Read read = readSound(dir.write("fine.wav", fixture::soundFile(format, 1, 44100, samples)));
        ASSERT_EQ(read.frames(), static_cast<std::size_t>(frames));
        if (isFloat) {
            EXPECT_EQ(read.sample(100), 32767);
            EXPECT_EQ(read.sample(101), -32768);
        }
        double sum = 0.0;
        int lowest = 32767, highest = -32768;
        for (std::size_t i = 200; i < read.frames(); ++i) {
            sum += read.sample(i);
            lowest = std::min<int>(lowest, read.sample(i));
            highest = std::max<int>(highest, read.sample(i));
        }
        EXPECT_NEAR(sum / static_cast<double>(read.frames() - 200), 1000.25, 0.02);
        EXPECT_EQ(lowest, 999);
        EXPECT_EQ(highest, 1001);
        EXPECT_TRUE(read.again == read.pcm) << "the dither is not the same every time";
    }
}

TEST_F(SoundFormats, MoreChannelsMixDownToStereoByTheirPlaces)
{
    // A level of its own in each channel (16-bit, so no dither): fronts to
    // their sides, centre into both and surrounds into theirs at -3 dB, the
    // LFE left out. WAV, FLAC and AIFF name no places for plain files: the
    // WAV order (L R C LFE Ls Rs); WAVE_FORMAT_EXTENSIBLE names them.
    const float left = 0.10f, right = 0.20f, centre = 0.30f, lfe = 0.40f, leftSurround = 0.05f, rightSurround = 0.06f;
    const std::vector<float> frame = {left, right, centre, lfe, leftSurround, rightSurround};
    std::vector<float> samples;
    for (int n = 0; n < 5000; ++n)
        samples.insert(samples.end(), frame.begin(), frame.end());
    const double minus3dB = 0.70710678;
    auto level = [](float x) { return std::lround(x * 32767.0) / 32768.0; };  // as libsndfile stores it
    const double expectedLeft = level(left) + minus3dB * (level(centre) + level(leftSurround));
    const double expectedRight = level(right) + minus3dB * (level(centre) + level(rightSurround));
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16,
                             SF_FORMAT_FLAC | SF_FORMAT_PCM_16}) {
        SCOPED_TRACE(format);
        const Read read = readSound(dir.write("surround.wav", fixture::soundFile(format, 6, 44100, samples)));
        ASSERT_EQ(read.channels, 2);
        ASSERT_EQ(read.frames(), 5000u);
        EXPECT_NEAR(read.sample(2000) / 32768.0, expectedLeft, 1.0 / 32768);
        EXPECT_NEAR(read.sample(2001) / 32768.0, expectedRight, 1.0 / 32768);
    }
}

TEST_F(SoundFormats, WhatCannotBePlayedSaysWhy)
{
    const auto fifo = dir.path() / "pipe.flac";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = dir.path() / "zero.wav";
    std::filesystem::create_symlink("/dev/zero", zero);
    std::filesystem::create_directories(dir.path() / "folder.wav");
    const struct {
        const char* what;
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {"missing", dir.path() / "missing.wav", soundProblem::cannotOpen},
        {"a folder", dir.path() / "folder.wav", soundProblem::cannotOpen},
        {"a FIFO", fifo, soundProblem::notRegular},
        {"/dev/zero", zero, soundProblem::notRegular},
        {"a name of no format", dir.write("notes.m4a", "ID3"), soundProblem::unknownName},
        {"text named .wav", dir.write("text.wav", "no RIFF here, only text\n"), soundProblem::unknownFormat},
        {"text named .flac", dir.write("text.flac", "fLaC and then nothing"), soundProblem::damaged},
        {"text named .ogg", dir.write("text.ogg", "no Ogg here, only text\n"), soundProblem::unknownFormat},
        {"empty", dir.write("empty.opus", ""), soundProblem::unknownFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto opening = std::async(std::launch::async, [&] { return openSound(c.path.string()); });
        // A bound only a reader that waits on the file breaks.
        ASSERT_EQ(opening.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const OpenedSound opened = opening.get();
        EXPECT_EQ(opened.reader, nullptr);
        EXPECT_STREQ(opened.problem.reason, c.reason) << opened.problem.detail;
    }
}

} // namespace
