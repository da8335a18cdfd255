// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back what OpenAL Soft's wave writer rendered: the file named by the
// configuration in ALSOFT_CONF, its frames' levels, and the steady stretches
// of a recorded tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The wave writer's output file, from the [wave] section of the OpenAL Soft
// configuration named by ALSOFT_CONF; empty when there is none.
std::string configuredWaveFile();

// A rendered file: the rate, for every frame the mean square of its
// channels, the largest magnitude of any sample, and every channel's samples.
struct Recording {
    std::uint32_t rate = 0;
    unsigned channels = 0;
    bool headerFinished = false;
    std::vector<double> power;
    double peak = 0.0;
    std::vector<std::vector<double>> samples;  // [channel][frame], in [-1, 1]
};

// Reads a RIFF WAVE of 16- or 32-bit PCM or 32-bit float samples, plain or
// WAVE_FORMAT_EXTENSIBLE. Empty `power` when the file is not one.
Recording readRecording(const std::string& path);

// A steady stretch of the output: frames [begin, begin + length) over which
// the level stays the same.
struct Plateau {
    long begin;
    long length;
    double level;  // RMS
};

inline bool isSilent(const Plateau& p) { return p.level < 1e-5; }

// The steady stretches of a recording of one tone: the level is the RMS
// over one period of the tone, exact whatever the phase, and a stretch is a
// run of at least `minFrames` frames over which it stays within 0.2 % (or
// below 1e-5: silence). The transitions between stretches are left out.
std::vector<Plateau> plateaus(const Recording& heard, long period, long minFrames);
