// Reading back what OpenAL Soft's wave writer rendered: the file named by the
// configuration in ALSOFT_CONF, and its frames' levels.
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
