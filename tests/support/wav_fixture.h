// SPDX-License-Identifier: GPL-3.0-or-later
// WAV (RIFF) files for tests, written by plain code: 16-bit PCM, and any
// encoding with sizes in its headers that need not be true.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

// `frames` frames of interleaved 16-bit samples: a different ramp per channel,
// the same for every call.
std::vector<std::int16_t> ramps(int channels, long frames);

// A RIFF WAVE file of a plain `fmt ` chunk (WAVE_FORMAT_PCM is 1, µ-law 7)
// and a data chunk of `data`. `claimedDataBytes` and `claimedRiffBytes`
// put other sizes in the headers, whatever follows: a file cut off, or
// written to a pipe with placeholder sizes.
std::string wavFile(std::uint16_t formatTag, int channels, std::uint32_t rate, std::uint16_t bitsPerSample,
                    const std::string& data, std::optional<std::uint32_t> claimedDataBytes = std::nullopt,
                    std::optional<std::uint32_t> claimedRiffBytes = std::nullopt);

// G.711 µ-law: the 16-bit sample a code byte stands for.
int muLawSample(unsigned char code);

// A WAV file of interleaved 16-bit `samples` (a multiple of `channels`) at
// `rate`. With `claimedDataBytes`, the data chunk's header (and the RIFF size)
// claims that many bytes whatever follows, so a header can lie about a file
// that is shorter than it says.
std::string wavPcm16(int channels, std::uint32_t rate, const std::vector<std::int16_t>& samples,
                     std::optional<std::uint32_t> claimedDataBytes = std::nullopt);

// The same, with `frames` frames of ramps().
std::string wavPcm16Ramps(int channels, std::uint32_t rate, long frames);

// A mono WAV of `frames` frames of a sine of `hz` at `amplitude` (full scale 1).
std::string wavSine(std::uint32_t rate, double hz, double amplitude, long frames);

} // namespace fixture
