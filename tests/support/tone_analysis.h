// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring tones in audio that a test decoded or rendered: how loud one
// frequency is, and what pitch a stretch has.
#pragma once

#include <cstddef>
#include <vector>

// One channel of interleaved 16-bit little-endian PCM bytes, as samples in
// [-1, 1).
std::vector<double> channelOf(const std::vector<char>& pcm, int channels, int channel);

// The peak amplitude of the `hz` component of signal[from, from + length):
// one bin of a discrete Fourier transform. Exact for a whole number of the
// tone's cycles.
double toneAmplitude(const std::vector<double>& signal, double hz, double rate, std::size_t from,
                     std::size_t length);

// The frequency of the one tone in signal[from, from + length), from the
// times of its rising zero crossings (interpolated between samples); 0 when
// there are fewer than two.
double zeroCrossingHz(const std::vector<double>& signal, double rate, std::size_t from, std::size_t length);
