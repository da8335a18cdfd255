// SPDX-License-Identifier: GPL-3.0-or-later
// Renders of small installations written by the test: tone sounds, a
// catalogue, and the rendered file read back with libsndfile to be heard.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "render_session.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace render_fixture {

constexpr int toneRate = 44100;
constexpr int blockFrames = toneRate / 10;  // the frames between two ticks
constexpr double pi = 3.14159265358979323846;

// `seconds` of a sine at `hz` (a whole number of cycles in 100 frames, so it
// loops without a seam), mono 16-bit WAV at 44.1 kHz.
inline std::string toneWav(double hz, double seconds, double amplitude = 0.5)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * toneRate)));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude * std::sin(2.0 * pi * hz * static_cast<double>(n) / toneRate)));
    return fixture::wavPcm16(1, toneRate, samples);
}

// A rendered file as libsndfile reads it: interleaved floats, full scale ±1.
struct Heard {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples;

    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }

    // RMS over frames [begin, begin + count), both channels.
    double rms(long begin, long count) const
    {
        double sum = 0.0;
        for (long f = begin; f < begin + count; ++f)
            for (int c = 0; c < channels; ++c) {
                const double s = samples[static_cast<std::size_t>(f * channels + c)];
                sum += s * s;
            }
        return std::sqrt(sum / static_cast<double>(count * channels));
    }

    // The amplitude of the sine at `hz` in frames [begin, begin + count) of
    // the first channel: exact for tones with whole cycles in the stretch.
    double toneAmplitude(double hz, long begin, long count) const
    {
        std::complex<double> sum = 0.0;
        for (long f = begin; f < begin + count; ++f)
            sum += static_cast<double>(samples[static_cast<std::size_t>(f * channels)]) *
                   std::polar(1.0, -2.0 * pi * hz * static_cast<double>(f) / rate);
        return 2.0 * std::abs(sum) / static_cast<double>(count);
    }

    bool silent() const
    {
        for (float s : samples)
            if (s != 0.0f)
                return false;
        return true;
    }
};

inline Heard readHeard(const std::filesystem::path& path)
{
    Heard heard;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return heard;
    heard.rate = info.samplerate;
    heard.channels = info.channels;
    heard.format = info.format;
    heard.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, heard.samples.data(), info.frames);
    heard.samples.resize(static_cast<std::size_t>(read * info.channels));
    sf_close(file);
    return heard;
}

// The part of block b (the 100 ms after b ticks) past the gain changes:
// OpenAL Soft glides a changed gain over the first mix of at most 2048
// frames, so the last 2200 frames (whole cycles of every tone here) hold the
// gains that tick set.
constexpr long steadyOffset = blockFrames - 2200;
constexpr long steadyFrames = 2200;
inline long steadyStart(long block) { return block * blockFrames + steadyOffset; }
// The most frames from a block's start that hold whole cycles of every tone.
constexpr long wholeCycles = 4400;

// An installation folder written by the test and renders of it, run in this
// process through the command's own entry.
class RenderTest : public testing::Test {
protected:
    TempDir install;
    TempDir outputs;
    std::string messages;  // what the last render printed

    // The catalogue: one ambience a line, each with its description text.
    void writeAmbiences(const std::vector<std::pair<std::string, std::string>>& ambiences)
    {
        std::string catalogue;
        for (std::size_t i = 0; i < ambiences.size(); ++i) {
            const std::string file = "ambience" + std::to_string(i) + ".txt";
            catalogue += ambiences[i].first + ":" + file + "\n";
            install.write("data/" + file, ambiences[i].second);
        }
        install.write("data/descriptor.lst", catalogue);
    }

    std::filesystem::path output(const std::string& name) const { return outputs.path() / name; }

    // Runs the command with `arguments` on the installation; returns its exit status.
    int render(const std::vector<std::string>& arguments)
    {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        RenderEnvironment environment;
        environment.installFolder = install.path();
        environment.messages = out;
        const int status = runRenderCommand(arguments, environment, out);
        std::fclose(out);
        messages.assign(text, size);
        std::free(text);
        return status;
    }

    // Renders and reads the file back; fails the test when the render fails.
    Heard renderHeard(const std::string& name, std::vector<std::string> arguments)
    {
        const std::filesystem::path path = output(name);
        arguments.push_back(path.string());
        const int status = render(arguments);
        EXPECT_EQ(status, renderWritten) << messages;
        return readHeard(path);
    }
};

} // namespace render_fixture
