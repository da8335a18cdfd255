// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/voice_streams.h"

#include "audio/openal_errors.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

// One streamed voice. Every field is guarded by VoiceStreams::mutex, and so
// is every audio call on the voice's source and buffers.
struct VoiceStreams::Stream {
    ALuint source = 0;
    std::unique_ptr<SoundReader> reader;
    bool loop = false;
    int bufferFrames = 0;
    std::vector<ALuint> buffers;  // all of the stream's
    std::vector<ALuint> spare;    // those not queued on the source
    // Decoded frames not yet in a buffer, from `pendingAt` on.
    std::vector<char> pending;
    std::size_t pendingAt = 0;
    std::uint64_t framesThisPass = 0;  // read since the sound last started over
    bool ended = false;   // every frame is queued (never, while looping)
    bool fresh = false;   // the queue holds the sound from its first frame, not yet played
    bool wanted = false;  // played, and neither stopped nor at its end

    std::size_t frameBytes() const { return static_cast<std::size_t>(reader->frameBytes()); }

    // Fills `buffer` with the next frames of the sound, starting it over at
    // its end when it loops; false when there is nothing left to play.
    bool fill(ALuint buffer)
    {
        const std::size_t wanted = static_cast<std::size_t>(bufferFrames) * frameBytes();
        while (pending.size() - pendingAt < wanted && !ended) {
            if (pendingAt > 0) {
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pendingAt));
                pendingAt = 0;
            }
            const std::size_t before = pending.size();
            const bool more = reader->read(pending);
            // A piece that is not whole frames cannot come, but must not
            // shift the channels if it did.
            pending.resize(pending.size() - (pending.size() - before) % frameBytes());
            framesThisPass += (pending.size() - before) / frameBytes();
            if (more)
                continue;
            // The sound's end: a loop's first frame comes next, in the
            // same buffer. A sound of no frames at all never plays.
            if (loop && framesThisPass > 0 && reader->rewind())
                framesThisPass = 0;
            else
                ended = true;
        }
        const std::size_t available = std::min(wanted, pending.size() - pendingAt);
        if (available == 0)
            return false;
        alBufferData(buffer, reader->alFormat(), pending.data() + pendingAt, static_cast<ALsizei>(available),
                     reader->rate());
        pendingAt += available;
        return true;
    }

    // Queues spare buffers, filled, until none is left or the sound is.
    void queueSpare()
    {
        while (!spare.empty()) {
            const ALuint buffer = spare.back();
            if (!fill(buffer))
                return;
            alSourceQueueBuffers(source, 1, &buffer);
            spare.pop_back();
        }
    }

    // Stopped, with the queue holding the sound from its first frame.
    void startOver(bool rewind)
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);  // takes every queued buffer off
        spare = buffers;
        pending.clear();
        pendingAt = 0;
        framesThisPass = 0;
        ended = rewind && !reader->rewind();
        queueSpare();
        fresh = true;
        wanted = false;
    }

    // Refills what the mix has played, and carries on after the mix ran
    // dry (a feeding that came late); a sound played to its end is readied
    // to start over.
    void feed()
    {
        if (!wanted) {
            if (!fresh)
                startOver(true);
            return;
        }
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            if (buffer != 0)
                spare.push_back(buffer);
        }
        queueSpare();
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            ALint queued = 0;
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            if (queued > 0)
                alSourcePlay(source);
            else
                startOver(true);  // played to its end: ready for the next play
        }
    }

    bool sounding() const
    {
        if (!wanted)
            return false;
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // A stream whose mix ran dry before its end is still on its way.
        return state == AL_PLAYING || !ended;
    }
};

VoiceStreams::VoiceStreams() = default;

VoiceStreams::~VoiceStreams()
{
    stopFeeding();
}

VoiceStreams::Stream* VoiceStreams::find(ALuint source) const
{
    for (const std::unique_ptr<Stream>& stream : streams) {
        if (stream->source == source)
            return stream.get();
    }
    return nullptr;
}

SoundProblem VoiceStreams::attach(ALuint source, std::unique_ptr<SoundReader> reader, bool loop)
{
    if (source == 0)
        return {soundProblem::noVoice, ""};
    if (!reader || reader->rate() <= 0)
        return {soundProblem::damaged, ""};
    auto stream = std::make_unique<Stream>();
    stream->source = source;
    stream->reader = std::move(reader);
    stream->loop = loop;
    stream->bufferFrames = streamBufferFrames(stream->reader->rate());
    stream->buffers.resize(streamBufferCount);
    {
        const std::lock_guard<std::mutex> errors(openALErrorLock());
        alGetError();
        alGenBuffers(streamBufferCount, stream->buffers.data());
        if (alGetError() != AL_NO_ERROR)
            return {soundProblem::noVoice, "OpenAL has no buffers left"};
    }

    std::lock_guard<std::mutex> lock(mutex);
    // The buffer's own looping would repeat the queue, not the sound.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    stream->startOver(false);
    // What OpenAL took, read back: a sound of no frames queues nothing, and
    // a rate OpenAL refuses leaves the first buffer empty.
    ALint queued = 0, size = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0)
        alGetBufferi(stream->buffers.back(), AL_SIZE, &size);  // the first filled
    if (queued <= 0 || size <= 0) {
        alSourcei(source, AL_BUFFER, 0);
        alDeleteBuffers(streamBufferCount, stream->buffers.data());
        if (queued <= 0)
            return {soundProblem::noSound, ""};
        return {soundProblem::refused, std::to_string(stream->reader->rate()) + " Hz"};
    }
    streams.push_back(std::move(stream));
    return {};
}

bool VoiceStreams::holds(ALuint source) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return find(source) != nullptr;
}

void VoiceStreams::play(ALuint source)
{
    std::lock_guard<std::mutex> lock(mutex);
    Stream* stream = find(source);
    if (!stream)
        return;
    if (!stream->fresh)
        stream->startOver(true);
    stream->fresh = false;
    stream->wanted = true;
    alSourcePlay(source);
}

void VoiceStreams::stopAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::unique_ptr<Stream>& stream : streams) {
        alSourceStop(stream->source);
        stream->wanted = false;
        stream->fresh = false;
    }
}

bool VoiceStreams::sounding(ALuint source) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const Stream* stream = find(source);
    return stream && stream->sounding();
}

void VoiceStreams::detachAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::unique_ptr<Stream>& stream : streams) {
        alSourceStop(stream->source);
        alSourcei(stream->source, AL_BUFFER, 0);
        alDeleteBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
    }
    streams.clear();
}

std::size_t VoiceStreams::count() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return streams.size();
}

void VoiceStreams::feed()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::unique_ptr<Stream>& stream : streams)
        stream->feed();
}

void VoiceStreams::startFeeding()
{
    if (feeder.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = false;
    }
    try {
        feeder = std::thread(&VoiceStreams::feedThread, this);
    } catch (const std::system_error&) {
        // No thread to be had: each stream plays what its queue holds, and
        // the next load tries again.
    }
}

void VoiceStreams::stopFeeding()
{
    if (!feeder.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    feeder.join();
}

void VoiceStreams::feedThread()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        for (const std::unique_ptr<Stream>& stream : streams)
            stream->feed();
        wake.wait_for(lock, std::chrono::seconds(1));
    }
}
