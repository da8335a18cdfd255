// SPDX-License-Identifier: GPL-3.0-or-later
// What the test process holds: its resident memory and its open files, for
// tests that a long run leaves both where they were.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

// A figure in KiB from /proc/self/status ("VmRSS:", "VmHWM:"), or -1.
inline long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

// The process's resident memory in KiB.
inline long residentKiB()
{
    return statusKiB("VmRSS:");
}

// The most it has been resident since it started, or since "5" was written
// to /proc/self/clear_refs.
inline long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

// The file descriptors the process has open.
inline std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}
