// SPDX-License-Identifier: GPL-3.0-or-later
// OpenAL sources and buffers of the voices, handled without a window.
#pragma once

#include <AL/al.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sound_decoder.h"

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
    bool decoded = false;   // the file was read, maybe of no samples
    // Already in its voice's buffer, put there by the worker that decoded
    // it (DecodeWorkers); `pcm` is empty then, and `problem` says whether
    // OpenAL took it.
    bool inBuffer = false;
    // A sound too long to hold, opened and left at its start, to be read as
    // it plays (VoiceStreams); `pcm` is empty then.
    std::unique_ptr<SoundReader> stream;
    SoundProblem problem;   // why the voice will be silent
};

// The decoding half of filling a voice: the file is read by the decoder its
// name chooses, into `sound`, reusing its memory. A sound whose PCM would be
// more than `streamAbove` bytes is not decoded but left open in
// `sound.stream`. It makes no call into the audio library, so any thread may
// run it, each with a DecodedSound of its own.
void decodeSound(const char* path, DecodedSound& sound, std::uint64_t streamAbove = UINT64_MAX);

// decodeSound for a voice whose buffer no source holds: the sound ends in
// the buffer, written there as it is decoded where OpenAL allows it, else
// filled as fillBuffer does; `sound.inBuffer` is set, `sound.pcm` released
// and `sound.problem` says whether OpenAL took it. A sound to be streamed is
// left in `sound.stream` as decodeSound leaves it. Any thread may call it.
// With buffer 0 it is decodeSound.
void decodeSoundIntoBuffer(const char* path, ALuint buffer, DecodedSound& sound,
                           std::uint64_t streamAbove = UINT64_MAX);

// Fills a buffer that no source holds with what decodeSound made of a file,
// and says why the voice will be silent if it will be: the sound's own
// problem, or OpenAL refusing it. Any thread may call it.
SoundProblem fillBuffer(ALuint buffer, const DecodedSound& sound);

// The upload half, for a decoded sound: fills the voice's own buffer with
// what decodeSound made of its file (unless a worker did, `inBuffer`) and
// attaches it to its source with the looping flag. A sound that could not be read leaves the buffer empty and
// the voice silent; so does one that OpenAL refuses, and the problem then
// says so. A streamed sound is not for this half: the voice stays silent.
SoundProblem uploadVoice(ALuint buffer, ALuint source, bool loop, const DecodedSound& sound);

// Both halves in one call, on the calling thread, never streaming.
SoundProblem fillVoice(ALuint buffer, ALuint source, const char* path, bool loop);

// The same, decoding into `pcm`, whose memory a caller filling many voices
// in a row keeps from one to the next: the pages stay mapped, so each sound
// costs one copy into the audio library and no fresh memory.
SoundProblem fillVoice(ALuint buffer, ALuint source, const char* path, bool loop, std::vector<char>& pcm);
