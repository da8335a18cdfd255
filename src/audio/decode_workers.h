// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the sounds of one load on worker threads while the loading thread
// hands them to the audio library in list order.
#pragma once

#include <AL/al.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/voice_objects.h"

// Worker threads for a load on this machine: one per core, at least two.
unsigned decodeWorkersForThisMachine();

// Decodes a list of sound files with decodeSound, each worker into memory of
// its own, and lends them to the loading thread in list order. A worker that
// holds a decoded sound's PCM takes the next file only once the loading
// thread has given that sound back, and lets go of its memory first, so at
// most one decoded sound per worker waits beside what the audio library
// already holds. With no workers, each sound is decoded by the loading
// thread itself when it asks for it, into memory reused from one to the next
// (unless it goes into a buffer, below).
//
// Given the voices' buffers, the worker that decodes a sound also fills its
// buffer (`buffers[i]` for file i, where not 0) and lends it `inBuffer`,
// without PCM, which it lets go of at once: copying into OpenAL, and the
// fresh pages of OpenAL's copy, then cost the workers' time rather than the
// loading thread's. Such a sound holds no memory beside the buffer, so its
// worker goes on to the next file without waiting for the loading thread,
// which may be busy showing the sounds before it.
class DecodeWorkers {
public:
    // A sound whose PCM would be more than `streamAbove` bytes is left open
    // to be streamed (see decodeSound). The buffers must be held by no source.
    DecodeWorkers(std::vector<std::string> files, unsigned workerCount, std::uint64_t streamAbove = UINT64_MAX,
                  std::vector<ALuint> buffers = {});
    // Stops the workers after the sound each is decoding (a load cut short
    // by an exception) and joins them; their memory goes with them.
    ~DecodeWorkers();
    DecodeWorkers(const DecodeWorkers&) = delete;
    DecodeWorkers& operator=(const DecodeWorkers&) = delete;

    // Waits for the next sound in list order and lends it until giveBack();
    // the borrower may take its stream. Throws what decoding it threw
    // (std::bad_alloc), on the loading thread.
    DecodedSound& next();
    // Done with the sound next() lent: its worker may decode another.
    void giveBack();

    // Threads actually started: fewer than asked when there are fewer files,
    // or when the system would start no more.
    std::size_t workerCount() const { return workers.size(); }

private:
    struct Decoded {
        DecodedSound sound;
        std::exception_ptr failure;
        bool ready = false;  // decoded and not yet given back
    };

    void work();
    // Decodes file `index` into `sound`, and fills its buffer if it has one.
    void decode(std::size_t index, DecodedSound& sound) const;

    const std::vector<std::string> paths;
    const std::uint64_t streamAbove;
    const std::vector<ALuint> buffers;
    // One per file, each its worker's alone until marked ready, then the
    // loading thread's until given back.
    std::vector<Decoded> sounds;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable decoded;   // a sound became ready
    std::condition_variable returned;  // a sound was given back, or the workers should stop
    std::size_t nextToDecode = 0;
    std::size_t nextToLend = 0;
    Decoded* lent = nullptr;
    bool stopping = false;
    DecodedSound ownSound;  // used when no worker runs
};
