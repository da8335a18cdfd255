// OpenAL sources and buffers of the voices, handled without a window.
#pragma once

#include <AL/al.h>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// Generates n buffers, then n sources, one name per call, appending to the two
// arrays, and puts every source (and the listener) at the origin. A name the
// library cannot give (OpenAL Soft stops at 256 sources) is stored as 0, a
// silent voice.
void generateVoices(std::size_t n, std::vector<ALuint>& buffers, std::vector<ALuint>& sources);

// Stops every source, in index order.
void stopSources(const std::vector<ALuint>& sources);

// Deletes every source, then every buffer, one name per call, in index order,
// and empties both arrays, releasing their storage.
void deleteVoices(std::vector<ALuint>& buffers, std::vector<ALuint>& sources);

// A sound file's samples as decoded for its voice, before they reach the
// audio library.
struct DecodedSound {
    std::vector<char> pcm;  // 16-bit PCM; its memory is kept from one sound to the next
    int format = 0;
    int rate = 0;
    bool decoded = false;   // an Ogg Vorbis stream was read, maybe of no samples
};

// The decoding half of filling a voice: an Ogg Vorbis file is decoded into
// `sound`, reusing its memory; anything else leaves it empty. It makes no
// call into the audio library, so any thread may run it, each with a
// DecodedSound of its own. WAV files are read by ALUT, whose every call
// checks and clears the audio library's error state, so they are read in
// the upload half, on the thread that makes the audio calls.
void decodeSound(const char* path, DecodedSound& sound);

// The upload half: fills one voice from what decodeSound made of `path` and
// attaches it to its source with the looping flag. Ogg Vorbis goes into the
// voice's own buffer; WAV is read through ALUT, whose buffer takes the place
// of `buffer` (the old one deleted); anything else leaves the voice silent,
// as does a file that cannot be read.
void uploadVoice(ALuint& buffer, ALuint source, const char* path, bool loop, const DecodedSound& sound);

// Both halves in one call, on the calling thread.
void fillVoice(ALuint& buffer, ALuint source, const char* path, bool loop);

// The same, decoding into `pcm`, whose memory a caller filling many voices
// in a row keeps from one to the next: the pages stay mapped, so each sound
// costs one copy into the audio library and no fresh memory.
void fillVoice(ALuint& buffer, ALuint source, const char* path, bool loop, std::vector<char>& pcm);

// A WAV file as ALUT reads it for a voice: its samples in one of OpenAL's
// formats, or no samples when ALUT refuses the file (`alutError` says why).
struct WavSamples {
    struct Free {
        void operator()(void* data) const { std::free(data); }
    };
    std::unique_ptr<void, Free> data;
    ALenum format = 0;
    ALsizei size = 0;
    ALfloat rate = 0.0f;
    ALenum alutError = 0;
};

// Reads a WAV file through ALUT's alutLoadMemoryFromFile, with a current
// context (ALUT is made ready for it without a context of its own).
WavSamples readWavSamples(const char* path);

// A fresh buffer holding the samples, or 0 when there are none, OpenAL
// refuses them (a rate no int can hold, a data chunk of no whole frames) or
// has no buffer to give.
ALuint bufferFromWav(const WavSamples& wav);
