#include "audio/voice_objects.h"

#include "audio/sound_decoder.h"

#include <AL/alut.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// One buffer name, or 0 when the library cannot give one.
ALuint newBuffer()
{
    alGetError(); // a stale error must not count against this name
    ALuint name = 0;
    alGenBuffers(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

// One source name, or 0 when the device has no source left.
ALuint newSource()
{
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

// ALUT only reads WAV files here, into the caller's context. Initialised
// without a context of its own it holds nothing, so it is never exited; one
// that someone else initialised serves as well.
void readyAlut()
{
    if (alutInitWithoutContext(nullptr, nullptr) != AL_TRUE)
        alutGetError(); // already initialised: read, so the refusal does not linger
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

WavSamples readWavSamples(const char* path)
{
    readyAlut();
    // ALUT refuses to load anything while an OpenAL error is pending.
    alGetError();
    WavSamples wav;
    wav.data.reset(alutLoadMemoryFromFile(path, &wav.format, &wav.size, &wav.rate));
    // Read either way, so a failure does not linger.
    wav.alutError = alutGetError();
    return wav;
}

ALuint bufferFromWav(const WavSamples& wav)
{
    // ALUT reads the file and the buffer is made here: when OpenAL refuses
    // the data (a data chunk of no whole frames, a rate of 0),
    // alutCreateBufferFromFile keeps the buffer it made, live and lost.
    if (!wav.data)
        return 0;
    // A rate no int can hold is refused like one OpenAL refuses.
    if (!(wav.rate >= 1.0f && wav.rate < 2147483648.0f))
        return 0;
    ALuint fresh = newBuffer();
    if (fresh != 0) {
        alBufferData(fresh, wav.format, wav.data.get(), wav.size, static_cast<ALsizei>(wav.rate));
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &fresh);
            fresh = 0;
        }
    }
    return fresh;
}

void decodeSound(const char* path, DecodedSound& sound)
{
    sound.pcm.clear();  // keeps the capacity for this sound
    sound.format = 0;
    sound.rate = 0;
    sound.decoded = path && soundType(path) == "ogg" && decodeOggVorbis(path, sound.pcm, sound.format, sound.rate);
}

void uploadVoice(ALuint& buffer, ALuint source, const char* path, bool loop, const DecodedSound& sound)
{
    if (!path)
        path = "";
    // A buffer attached to a source can be neither refilled nor deleted, so
    // a voice being reloaded lets go of its old buffer first.
    if (source != 0)
        alSourcei(source, AL_BUFFER, 0);

    const std::string type = soundType(path);
    if (type == "ogg") {
        if (sound.decoded && buffer != 0 && sound.pcm.size() <= INT_MAX) {
            alBufferData(buffer, sound.format, sound.pcm.empty() ? nullptr : sound.pcm.data(),
                         static_cast<ALsizei>(sound.pcm.size()), sound.rate);
        }
    } else if (type == "wav") {
        const ALuint fresh = bufferFromWav(readWavSamples(path));
        if (buffer != 0)
            alDeleteBuffers(1, &buffer);
        buffer = fresh;
    }

    if (source != 0) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void fillVoice(ALuint& buffer, ALuint source, const char* path, bool loop)
{
    std::vector<char> pcm;
    fillVoice(buffer, source, path, loop, pcm);
}

void fillVoice(ALuint& buffer, ALuint source, const char* path, bool loop, std::vector<char>& pcm)
{
    DecodedSound sound;
    sound.pcm.swap(pcm);
    decodeSound(path, sound);
    uploadVoice(buffer, source, path, loop, sound);
    pcm.swap(sound.pcm);
}
