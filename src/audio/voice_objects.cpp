// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/voice_objects.h"

#include "audio/openal_errors.h"
#include "audio/sound_decoder.h"

#include <AL/alc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// OpenAL Soft's buffers written in place: its map_buffer extension, named
// AL_SOFTX_map_buffer while it was new (as in Debian 12), which the headers
// of that time do not declare.
constexpr unsigned mapWriteBit = 0x00000002;  // AL_MAP_WRITE_BIT_SOFT
using BufferStorageCall = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, unsigned);
using MapBufferCall = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, unsigned);
using UnmapBufferCall = void(AL_APIENTRY*)(ALuint);

struct BufferMapping {
    BufferStorageCall storage = nullptr;
    MapBufferCall map = nullptr;
    UnmapBufferCall unmap = nullptr;
};

// The entry points, all null when this OpenAL cannot map a buffer.
BufferMapping bufferMapping()
{
    BufferMapping calls;
    if (!alIsExtensionPresent("AL_SOFT_map_buffer") && !alIsExtensionPresent("AL_SOFTX_map_buffer"))
        return calls;
    calls.storage = reinterpret_cast<BufferStorageCall>(alGetProcAddress("alBufferStorageSOFT"));
    calls.map = reinterpret_cast<MapBufferCall>(alGetProcAddress("alMapBufferSOFT"));
    calls.unmap = reinterpret_cast<UnmapBufferCall>(alGetProcAddress("alUnmapBufferSOFT"));
    if (!calls.storage || !calls.map || !calls.unmap)
        return {};
    return calls;
}

// Gives the pages of fresh memory at once: one call instead of a fault per
// page as the sound is written (a fault costs about 15 microseconds a page
// on a virtual machine), in pages of 2 MiB where the system has them for
// the asking.
void populateForWriting(char* start, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) / page * page;
    constexpr std::uintptr_t huge = 2 << 20;
    const auto hugeBegin = (begin + huge - 1) / huge * huge, hugeEnd = end / huge * huge;
    if (hugeEnd > hugeBegin)
        madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // a hint: failing is harmless
#else
    (void)start;
    (void)bytes;
#endif
}

enum class InPlace {
    NotTried,    // nothing was read
    Done,        // the whole sound is in the buffer
    Unfinished,  // the sound is not the length it claimed: what was read is in `pcm`
};

// Decodes the sound straight into the buffer's own storage, where OpenAL can
// map a buffer and the file says exactly how long the sound is: no copy of
// the sound is held beside OpenAL's, and the buffer is written once.
InPlace decodeInPlace(SoundReader& reader, ALuint buffer, std::vector<char>& pcm)
{
    const std::uint64_t claimed = reader.exactBytes();
    if (claimed == 0 || claimed > static_cast<std::uint64_t>(INT_MAX))
        return InPlace::NotTried;
    const BufferMapping calls = bufferMapping();
    if (!calls.map)
        return InPlace::NotTried;
    const auto size = static_cast<ALsizei>(claimed);
    char* out = nullptr;
    {
        const std::lock_guard<std::mutex> errors(openALErrorLock());
        alGetError();
        calls.storage(buffer, reader.alFormat(), nullptr, size, reader.rate(), mapWriteBit);
        if (alGetError() == AL_NO_ERROR)
            out = static_cast<char*>(calls.map(buffer, 0, size, mapWriteBit));
        alGetError();  // a refusal leaves the buffer to be filled the usual way
    }
    if (!out)
        return InPlace::NotTried;
    populateForWriting(out, claimed);

    // The reader gives pieces of a few kilobytes; `pcm` carries each one.
    pcm.clear();
    std::uint64_t written = 0;
    bool more = true;
    while (more) {
        more = reader.read(pcm);
        if (written + pcm.size() > claimed)
            break;
        std::memcpy(out + written, pcm.data(), pcm.size());
        written += pcm.size();
        pcm.clear();
    }
    const bool whole = !more && pcm.empty() && written == claimed;
    if (!whole)  // longer or shorter than claimed: go on the usual way, from what was read
        pcm.insert(pcm.begin(), out, out + written);
    calls.unmap(buffer);
    return whole ? InPlace::Done : InPlace::Unfinished;
}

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

namespace {

// decodeSound, and with a buffer, decodeSoundIntoBuffer.
void decodeSoundFor(ALuint buffer, const char* path, DecodedSound& sound, std::uint64_t streamAbove)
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
        const InPlace inPlace = buffer != 0 ? decodeInPlace(reader, buffer, sound.pcm) : InPlace::NotTried;
        if (inPlace == InPlace::Done) {
            sound.decoded = true;
            sound.inBuffer = true;
            return;
        }
        const std::size_t alreadyRead = sound.pcm.size();
        if (alreadyRead <= streamAbove && readWholeSound(reader, sound.pcm, streamAbove - alreadyRead)) {
            sound.decoded = true;
            if (sound.pcm.empty())
                sound.problem = {soundProblem::noSound, ""};
            return;
        }
        std::vector<char>().swap(sound.pcm);
        if (inPlace == InPlace::Unfinished) {  // streamed after all: the buffer's storage is not needed
            const std::lock_guard<std::mutex> errors(openALErrorLock());
            alBufferData(buffer, sound.format, nullptr, 0, sound.rate);
            alGetError();
        }
        if (!reader.rewind()) {
            sound.problem = {soundProblem::cannotOpen, "it could not be read again from its start"};
            return;
        }
    }
    sound.stream = std::move(opened.reader);
}

} // namespace

void decodeSound(const char* path, DecodedSound& sound, std::uint64_t streamAbove)
{
    decodeSoundFor(0, path, sound, streamAbove);
}

void decodeSoundIntoBuffer(const char* path, ALuint buffer, DecodedSound& sound, std::uint64_t streamAbove)
{
    decodeSoundFor(buffer, path, sound, streamAbove);
    if (sound.decoded && !sound.inBuffer && buffer != 0) {
        sound.problem = fillBuffer(buffer, sound);
        sound.inBuffer = true;
    }
    if (sound.inBuffer)
        std::vector<char>().swap(sound.pcm);  // OpenAL holds the sound now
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
