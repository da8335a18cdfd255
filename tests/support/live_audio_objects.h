// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the sources and buffers the current OpenAL context holds live, by
// probing names over a range far beyond what any test makes.
#pragma once

#include <AL/al.h>

#include <utility>

// What OpenAL holds in a buffer, read back from it.
struct BufferData {
    ALint size, channels, bits, frequency;
    bool operator==(const BufferData& other) const
    {
        return size == other.size && channels == other.channels && bits == other.bits &&
               frequency == other.frequency;
    }
};

inline BufferData bufferData(ALuint buffer)
{
    BufferData d{-1, -1, -1, -1};
    alGetBufferi(buffer, AL_SIZE, &d.size);
    alGetBufferi(buffer, AL_CHANNELS, &d.channels);
    alGetBufferi(buffer, AL_BITS, &d.bits);
    alGetBufferi(buffer, AL_FREQUENCY, &d.frequency);
    return d;
}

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
