// SPDX-License-Identifier: GPL-3.0-or-later
// Voices fed from their sound files while they play: a sound too long to
// hold in memory is read a little ahead of the mix into a short queue of
// OpenAL buffers on its voice's source, refilled as they are played.
#pragma once

#include <AL/al.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/sound_decoder.h"

// Decoded PCM above this many bytes is streamed instead of held: a bit over
// three minutes of 44.1 kHz stereo. Loops, the stuff ambiences are made of,
// are seconds to a minute or two long and stay in memory, sample-exact as
// always; a longer sound is a recording, which plays as well from its file
// at the cost of a little decoding while it plays, instead of tens of MiB
// and a long wait at every load.
inline constexpr std::uint64_t defaultStreamThresholdBytes = std::uint64_t{32} << 20;

// A streamed voice's queue: this many buffers of a quarter of a second each
// (at least 1024 frames), three seconds of sound ahead of the mix.
inline constexpr int streamBufferCount = 12;
inline int streamBufferFrames(int rate) { return rate / 4 > 1024 ? rate / 4 : 1024; }

class VoiceStreams {
public:
    VoiceStreams();
    // Stops the feeding thread. The streams' OpenAL objects must have gone
    // already (detachAll), while their context was current.
    ~VoiceStreams();
    VoiceStreams(const VoiceStreams&) = delete;
    VoiceStreams& operator=(const VoiceStreams&) = delete;

    // Makes `source` play `reader` through a queue of buffers of its own,
    // filled from the sound's start; with `loop`, the first frame follows
    // the last one without a gap, whatever the sound's length. The source
    // is left stopped, as a voice whose buffer was just filled. When the
    // sound has no frames, or OpenAL gives no buffers or refuses the
    // samples, nothing is attached and the problem says why.
    SoundProblem attach(ALuint source, std::unique_ptr<SoundReader> reader, bool loop);
    bool holds(ALuint source) const;

    // Plays the voice from its first frame, whatever it did before, as
    // alSourcePlay does with a buffer.
    void play(ALuint source);
    // Stops every streamed voice; play() starts each from its beginning.
    void stopAll();
    // Started, and neither stopped nor played to its end.
    bool sounding(ALuint source) const;

    // Stops every stream, takes its buffers off its source and deletes
    // them: before the sources are deleted, while their context is current.
    void detachAll();
    std::size_t count() const;

    // Tops up every playing stream's queue, and readies a stopped one to
    // play from its start, on the calling thread. A caller that pulls the
    // mix itself calls it before each block of at most feedFrames() frames.
    void feed();
    std::size_t feedFrames() const;
    // Feeds on a thread of the engine's, once a second, for a device that
    // plays on its own: the queue stays two to three seconds ahead, and
    // every call on a source waits for the mixer, so fewer wake-ups cost
    // less. Idempotent; stopFeeding (or the destructor) ends the thread.
    void startFeeding();
    void stopFeeding();

private:
    struct Stream;
    Stream* find(ALuint source) const;
    void feedThread();

    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Stream>> streams;
    std::thread feeder;
    std::condition_variable wake;
    bool stopping = false;
};
