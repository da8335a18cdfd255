// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Turns PCM bytes into one channel's samples, which the two measuring functions then take. Both
// clamp their stretch to the end of the signal and give 0 when it holds too little to measure.
std::vector<double> channelOf(const std::vector<char>& pcm, int channels, int channel)
{
    std::vector<double> out;
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels);
    out.reserve(pcm.size() / frameBytes);
    // Testing `at + 1` leaves out a sample of which only one byte is there.
    for (std::size_t at = 2 * static_cast<std::size_t>(channel); at + 1 < pcm.size(); at += frameBytes) {
        const auto low = static_cast<unsigned char>(pcm[at]);
        const auto high = static_cast<unsigned char>(pcm[at + 1]);
        // The cast to 16 bits restores the sign: bytes 00 80 make 0x8000, which is -32768 and so
        // -1.0.
        out.push_back(static_cast<std::int16_t>(low | (high << 8)) / 32768.0);
    }
    return out;
}

double toneAmplitude(const std::vector<double>& signal, double hz, double rate, std::size_t from,
                     std::size_t length)
{
    const double pi = 3.14159265358979323846;
    const std::size_t end = std::min(signal.size(), from + length);
    if (end <= from)
        return 0.0;
    double re = 0.0, im = 0.0;
    for (std::size_t n = from; n < end; ++n) {
        const double phase = 2.0 * pi * hz * static_cast<double>(n - from) / rate;
        re += signal[n] * std::cos(phase);
        im -= signal[n] * std::sin(phase);
    }
    // Over whole cycles a sine of amplitude A sums to A * N / 2 against its own frequency, hence
    // the 2 and the division by N.
    return 2.0 * std::hypot(re, im) / static_cast<double>(end - from);
}

double zeroCrossingHz(const std::vector<double>& signal, double rate, std::size_t from, std::size_t length)
{
    const std::size_t end = std::min(signal.size(), from + length);
    double first = -1.0, last = -1.0;
    long crossings = 0;
    for (std::size_t n = from + 1; n < end; ++n) {
        // Zero counts as risen, so a sample of exactly 0 gives one crossing, not two.
        if (signal[n - 1] < 0.0 && signal[n] >= 0.0) {
            // From -0.25 at sample 10 to 0.75 at sample 11, the crossing is at 10.25.
            const double at = static_cast<double>(n - 1) + signal[n - 1] / (signal[n - 1] - signal[n]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // Crossings enclose one cycle fewer than their number: 11 of them span 10 cycles.
    return static_cast<double>(crossings - 1) * rate / (last - first);
}
