// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/voice_objects.h"

#include "audio/openal_errors.h"
#include "audio/sound_decoder.h"

#include <climits>
#include <mutex>
#include <string>

namespace {

// One buffer name, or 0 when the library cannot give one.
ALuint newBuffer()
{
    const std::lock_guard<std::mutex> errors(openALErrorLock());
    alGetError(); // a stale error must not count against this name
    ALuint name = 0;
    alGenBuffers(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

// One source name, or 0 when the device has no source left.
ALuint newSource()
{
    const std::lock_guard<std::mutex> errors(openALErrorLock());
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

} // namespace

void generateVoices(std::size_t n, std::vector<ALuint>& buffers, std::vector<ALuint>& sources)
{
    const std::size_t firstSource = sources.size();
    buffers.reserve(buffers.size() + n);
    sources.reserve(sources.size() + n);
    for (std::size_t i = 0; i < n; ++i)
        buffers.push_back(newBuffer());
    for (std::size_t i = 0; i < n; ++i)
        sources.push_back(newSource());

    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    for (std::size_t i = firstSource; i < sources.size(); ++i) {
        if (sources[i] != 0)
            alSource3f(sources[i], AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

void stopSources(const std::vector<ALuint>& sources)
{
    for (ALuint source : sources) {
        if (source != 0)
            alSourceStop(source);
    }
}

void deleteVoices(std::vector<ALuint>& buffers, std::vector<ALuint>& sources)
{
    // Sources first: a buffer still attached to a source cannot be deleted.
    for (ALuint source : sources) {
        if (source != 0)
            alDeleteSources(1, &source);
    }
    for (ALuint buffer : buffers) {
        if (buffer != 0)
            alDeleteBuffers(1, &buffer);
    }
    sources.clear();
    sources.shrink_to_fit();
    buffers.clear();
    buffers.shrink_to_fit();
}

void decodeSound(const char* path, DecodedSound& sound, std::uint64_t streamAbove)
{
    sound.pcm.clear();  // keeps the capacity for this sound
    sound.format = 0;
    sound.rate = 0;
    sound.decoded = false;
    sound.inBuffer = false;
    sound.stream.reset();
    sound.problem = {};
    OpenedSound opened = openSound(path ? path : "");
    if (!opened.reader) {
        sound.problem = opened.problem;
        return;
    }
    SoundReader& reader = *opened.reader;
    sound.format = reader.alFormat();
    sound.rate = reader.rate();
    // A sound that says it is long is streamed at once; one that does not
    // say so is decoded until it turns out to be long.
    if (reader.expectedBytes() <= streamAbove) {
        if (readWholeSound(reader, sound.pcm, streamAbove)) {
            sound.decoded = true;
            if (sound.pcm.empty())
                sound.problem = {soundProblem::noSound, ""};
            return;
        }
        std::vector<char>().swap(sound.pcm);
        if (!reader.rewind()) {
            sound.problem = {soundProblem::cannotOpen, "it could not be read again from its start"};
            return;
        }
    }
    sound.stream = std::move(opened.reader);
}

SoundProblem fillBuffer(ALuint buffer, const DecodedSound& sound)
{
    SoundProblem problem = sound.problem;
    if (!sound.decoded || buffer == 0)
        return problem;
    if (sound.pcm.size() > INT_MAX)
        return {soundProblem::refused, "more than one OpenAL buffer holds"};
    const std::lock_guard<std::mutex> errors(openALErrorLock());
    alGetError();
    alBufferData(buffer, sound.format, sound.pcm.empty() ? nullptr : sound.pcm.data(),
                 static_cast<ALsizei>(sound.pcm.size()), sound.rate);
    if (alGetError() != AL_NO_ERROR && !problem)
        problem = {soundProblem::refused, std::to_string(sound.rate) + " Hz"};
    return problem;
}

SoundProblem uploadVoice(ALuint buffer, ALuint source, bool loop, const DecodedSound& sound)
{
    // A buffer attached to a source can be neither refilled nor deleted, so
    // a voice being reloaded lets go of its old buffer first.
    if (source != 0)
        alSourcei(source, AL_BUFFER, 0);

    const SoundProblem problem = sound.inBuffer ? sound.problem : fillBuffer(buffer, sound);
    if (source != 0) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    return problem;
}

SoundProblem fillVoice(ALuint buffer, ALuint source, const char* path, bool loop)
{
    std::vector<char> pcm;
    return fillVoice(buffer, source, path, loop, pcm);
}

SoundProblem fillVoice(ALuint buffer, ALuint source, const char* path, bool loop, std::vector<char>& pcm)
{
    DecodedSound sound;
    sound.pcm.swap(pcm);
    decodeSound(path, sound);
    const SoundProblem problem = uploadVoice(buffer, source, loop, sound);
    pcm.swap(sound.pcm);
    return problem;
}
