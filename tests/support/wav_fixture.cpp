// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/wav_fixture.h"

#include <cmath>
#include <stdexcept>

namespace fixture {

namespace {

// Builds WAV files byte by byte in a string, low byte first whatever the machine's own order. The
// sample makers feed wavPcm16, which turns samples into bytes and passes them to wavFile, where
// the headers are put together. Claimed sizes change only the header fields, never the data that
// follows.
void putU16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

} // namespace

std::vector<std::int16_t> ramps(int channels, long frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels));
    // Channel c climbs by 97 * (c + 1) a frame from -20000 and wraps before 20000: frame 1 holds
    // -19903 and -19806 in stereo, so swapped channels or shifted frames show up.
    for (long f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] =
                static_cast<std::int16_t>(((f * (c + 1) * 97) % 40000) - 20000);
    return samples;
}

std::string wavPcm16(int channels, std::uint32_t rate, const std::vector<std::int16_t>& samples,
                     std::optional<std::uint32_t> claimedDataBytes)
{
    // The test for channels comes first, which keeps the remainder from dividing by zero.
    if (channels <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("samples are not whole frames");
    std::string data;
    for (std::int16_t sample : samples)
        putU16(data, static_cast<std::uint16_t>(sample));
    return wavFile(1, channels, rate, 16, data, claimedDataBytes);
}

std::string wavFile(std::uint16_t formatTag, int channels, std::uint32_t rate, std::uint16_t bitsPerSample,
                    const std::string& data, std::optional<std::uint32_t> claimedDataBytes,
                    std::optional<std::uint32_t> claimedRiffBytes)
{
    // Bytes in one frame: 2 channels of 16 bits make 4.
    const auto blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    const std::uint32_t dataBytes = claimedDataBytes.value_or(static_cast<std::uint32_t>(data.size()));
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header, then the data. For 100 bytes that is 136. It follows the claimed data size
    // unless given itself.
    putU32(out, claimedRiffBytes.value_or(4 + (8 + 16) + 8 + dataBytes));
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, formatTag);
    putU16(out, static_cast<std::uint16_t>(channels));
    putU32(out, rate);
    putU32(out, rate * blockAlign);
    putU16(out, blockAlign);
    putU16(out, bitsPerSample);
    out += "data";
    putU32(out, dataBytes);
    out += data;
    return out;
}

int muLawSample(unsigned char code)
{
    // The complement of the code: sign, a three-bit segment and a four-bit
    // step within it, on a scale biased by 0x84.
    const int u = ~code & 0xff;
    // Code 0x00 gives u = 0xff: (120 + 132) << 7 is 32256, and without the bias the sample is
    // -32124. Code 0xff gives u = 0, hence 132 - 132 = 0.
    const int magnitude = (((u & 0x0f) << 3) + 0x84) << ((u >> 4) & 0x07);
    return (u & 0x80) ? 0x84 - magnitude : magnitude - 0x84;
}

std::string wavPcm16Ramps(int channels, std::uint32_t rate, long frames)
{
    return wavPcm16(channels, rate, ramps(channels, frames));
}

std::string wavSine(std::uint32_t rate, double hz, double amplitude, long frames)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude * std::sin(2.0 * pi * hz * static_cast<double>(n) / rate)));
    return wavPcm16(1, rate, samples);
}

} // namespace fixture
