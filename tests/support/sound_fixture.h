// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files of the formats libsndfile writes, for tests, written into
// memory. Deterministic: the same call gives the same bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

// A file in libsndfile's `format` (a major format such as SF_FORMAT_FLAC
// with an encoding such as SF_FORMAT_PCM_24) holding the interleaved
// `samples` (full scale 1.0, a multiple of `channels`) at `rate`. Throws
// std::runtime_error when libsndfile will not write it.
std::string soundFile(int format, int channels, int rate, const std::vector<float>& samples);

// A long file of a sine at `hz` in every channel, written a piece at a time
// straight to `path` (no more than a second of it in memory at once).
void writeLongTone(const std::filesystem::path& path, int format, int channels, int rate, long frames, double hz,
                   double amplitude);

// One sound file of a format the player reads.
struct FormatSample {
    std::string name;  // a file name whose extension chooses the decoder
    std::string bytes;
    int channels = 0;
    int rate = 0;
    long frames = 0;  // as written
    long slack = 0;   // frames a lossy codec may give more or fewer
};

// A sine at `hz` of `seconds`, peak `amplitude`, in each of: 24-bit WAV,
// float WAV, 16-bit WAVE_FORMAT_EXTENSIBLE, a WAV cut off part-way (its
// header claiming twice what it holds), 24-bit FLAC, Ogg Opus, MP3, Ogg
// Vorbis under .oga, and a name in capitals (.FLAC).
std::vector<FormatSample> toneInEveryFormat(double hz, double seconds, double amplitude);

} // namespace fixture
