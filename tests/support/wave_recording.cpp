// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/wave_recording.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Finds where OpenAL Soft's wave output is configured to go, reads such a file into samples and
// per-frame power, and splits that power into stretches of steady level. A caller goes through
// these in that order. Missing or unusable input gives an empty path, a recording without samples
// or no plateaus, rather than an exception.
std::string configuredWaveFile()
{
    const char* conf = std::getenv("ALSOFT_CONF");
    if (!conf)
        return {};
    std::ifstream in(conf);
    std::string line, section;
    while (std::getline(in, line)) {
        // The whole line is kept as the section, so only a line that is exactly "[wave]" opens the
        // one searched. The first "file=" in it wins.
        if (!line.empty() && line.front() == '[')
            section = line;
        else if (section == "[wave]" && line.rfind("file=", 0) == 0)
            return line.substr(5);
    }
    return {};
}

namespace {
std::uint32_t le(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    // Starts at the highest byte, the last one in the file, and shifts it up: 44 AC 00 00 gives
    // 0xAC44, or 44100. The caller must see to it that `size` bytes exist.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}

Recording readRecording(const std::string& path)
{
    Recording out;
    const std::string bytes = readBack(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return out;
    unsigned tag = 0, bits = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + size <= bytes.size()) {
            tag = le(bytes, body, 2);
            out.channels = le(bytes, body + 2, 2);
            out.rate = le(bytes, body + 4, 4);
            bits = le(bytes, body + 14, 2);
            if (tag == 0xFFFE && size >= 40)
                tag = le(bytes, body + 24, 2);  // the sub-format GUID starts with the tag
        } else if (id == "data") {
            const std::size_t present = bytes.size() - body;
            // A recorder that has not yet gone back to fill in its header leaves a size that
            // differs from the bytes present.
            out.headerFinished = size == present;
            const std::size_t length = std::min<std::size_t>(size, present);
            const unsigned width = bits / 8;
            // Rejects a data chunk with no usable format before it, and so keeps the frame size
            // below from being zero. Accepted are 16- and 32-bit integers and 32-bit floats.
            if (out.channels == 0 || !((tag == 1 && (bits == 16 || bits == 32)) || (tag == 3 && bits == 32)))
                return out;
            const std::size_t frameBytes = width * out.channels;
            out.power.reserve(length / frameBytes);
            out.samples.assign(out.channels, {});
            for (std::vector<double>& channel : out.samples)
                channel.reserve(length / frameBytes);
            // Stops before a frame that is cut short, so the channels all get the same number of
            // samples.
            for (std::size_t f = body; f + frameBytes <= body + length; f += frameBytes) {
                double sum = 0.0;
                for (unsigned c = 0; c < out.channels; ++c) {
                    const std::uint32_t raw = le(bytes, f + c * width, static_cast<int>(width));
                    double x;
                    if (tag == 3) {
                        float value;
                        static_assert(sizeof value == sizeof raw);
                        // Copies the bits as they are; a cast would convert the integer's value
                        // instead.
                        std::memcpy(&value, &raw, sizeof value);
                        x = value;
                    } else if (bits == 16) {
                        x = static_cast<std::int16_t>(raw) / 32768.0;
                    } else {
                        x = static_cast<std::int32_t>(raw) / 2147483648.0;
                    }
                    out.samples[c].push_back(x);
                    sum += x * x;
                    out.peak = std::max(out.peak, std::fabs(x));
                }
                // The mean over the channels, so the same sound in one channel or two has the same
                // power.
                out.power.push_back(sum / out.channels);
            }
            return out;
        }
        // RIFF chunks start at even offsets: a body of 5 bytes is followed by one of padding.
        at = body + size + (size & 1);
    }
    return out;
}

std::vector<Plateau> plateaus(const Recording& heard, long period, long minFrames)
{
    std::vector<Plateau> out;
    const long frames = static_cast<long>(heard.power.size());
    if (frames < period)
        return out;
    // Running totals: sums[n] is the power of the first n frames, so any window's total is one
    // subtraction, however long the period.
    std::vector<double> sums(heard.power.size() + 1, 0.0);
    for (std::size_t n = 0; n < heard.power.size(); ++n)
        sums[n + 1] = sums[n] + heard.power[n];
    // The RMS of the `period` frames from n on. Rounding can leave a tiny negative difference,
    // which the max keeps out of the root.
    auto level = [&](long n) {
        const auto at = static_cast<std::size_t>(n);
        return std::sqrt(std::max(0.0, (sums[at + static_cast<std::size_t>(period)] - sums[at]) / period));
    };
    auto same = [](double value, double reference) {
        // 0.2 % of the reference plus a small floor, so that near-silence still compares equal: at
        // 0.5 the margin is 0.00101.
        return std::abs(value - reference) <= 0.002 * reference + 1e-5;
    };
    const long last = frames - period;
    long start = 0;
    double reference = level(0);
    auto close = [&](long end) {
        // Drops short stretches, such as those whose windows straddle a change of level.
        if (end - start < minFrames)
            return;
        const double middle = level((start + end) / 2);
        // A level that returns after a dropped stretch extends the earlier plateau, whose length
        // then includes the gap.
        if (!out.empty() && same(middle, out.back().level))
            out.back().length = end - out.back().begin;
        else
            out.push_back({start, end - start, middle});
    };
    for (long n = 1; n <= last; ++n) {
        const double value = level(n);
        // Compared with the level at the stretch's start, not with the previous window, so a slow
        // drift ends the stretch too.
        if (!same(value, reference)) {
            close(n);
            start = n;
            reference = value;
        }
    }
    // The last stretch has no change to close it. Ends are exclusive and count window starts: 10
    // frames with a period of 4 have starts 0 to 6, so the end is 7.
    close(last + 1);
    return out;
}
