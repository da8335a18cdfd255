// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the sources and buffers the current OpenAL context holds live, by
// probing names over a range far beyond what any test makes.
#pragma once

#include <AL/al.h>

#include <utility>

// (live sources, live buffers)
inline std::pair<int, int> liveAudioObjects()
{
    int sources = 0, buffers = 0;
    for (ALuint name = 1; name <= 10000; ++name) {
        sources += alIsSource(name) ? 1 : 0;
        buffers += alIsBuffer(name) ? 1 : 0;
    }
    return {sources, buffers};
}
