// SPDX-License-Identifier: GPL-3.0-or-later
// Loading arbitrary bytes as a WAV voice through libsndfile on OpenAL Soft's
// null backend, as the player loads a sound: it must not fail, the voice must
// be either silent or hold a valid buffer, and no buffer may be left behind.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/voice_objects.h"
#include "input_file.h"

namespace {
ALuint source = 0;

int liveBuffers()
{
    int live = 0;
    // OpenAL Soft hands out the lowest free names, so a lost one shows here.
    for (ALuint name = 1; name < 256; ++name)
        live += alIsBuffer(name) ? 1 : 0;
    return live;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        std::fprintf(stderr, "no OpenAL device on the null backend\n");
        std::abort();
    }
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile input("wav");
    input.set(data, size);

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const bool loop = size > 0 && (data[0] & 1);
    const SoundProblem problem = fillVoice(buffer, source, input.path(), loop);
    if (alGetError() != AL_NO_ERROR)
        std::abort();

    ALint attached = -1;
    ALint looping = -1;
    alGetSourcei(source, AL_BUFFER, &attached);
    alGetSourcei(source, AL_LOOPING, &looping);
    if (static_cast<ALuint>(attached) != buffer || looping != (loop ? AL_TRUE : AL_FALSE))
        std::abort();
    ALint bits = 0, channels = 0, bytes = -1, frequency = 0;
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_SIZE, &bytes);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    // A voice that cannot play holds no samples; one that can holds a
    // valid buffer, and plays what it holds.
    if (!alIsBuffer(buffer) || (problem ? bytes != 0 : bits <= 0 || channels <= 0 || bytes <= 0 || frequency <= 0)) {
        std::fprintf(stderr, "the voice holds %d bytes at %d Hz, with the problem \"%s\"\n", bytes, frequency,
                     problem ? problem.reason : "");
        std::abort();
    }
    if (!problem) {
        alSourcePlay(source);
        alSourceStop(source);
    }

    alSourcei(source, AL_BUFFER, 0);
    if (buffer != 0)
        alDeleteBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        std::abort();
    if (liveBuffers() != 0) {
        std::fprintf(stderr, "a failed WAV load left a buffer behind\n");
        std::abort();
    }
    return 0;
}
