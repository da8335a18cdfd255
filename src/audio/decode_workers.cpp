// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/decode_workers.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

unsigned decodeWorkersForThisMachine()
{
    return std::max(2u, std::thread::hardware_concurrency());
}

DecodeWorkers::DecodeWorkers(std::vector<std::string> files, unsigned workerCount, std::uint64_t streamAbove,
                             std::vector<ALuint> buffers)
    : paths(std::move(files)), streamAbove(streamAbove), buffers(std::move(buffers)), sounds(paths.size())
{
    const std::size_t count = std::min<std::size_t>(workerCount, paths.size());
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            workers.emplace_back(&DecodeWorkers::work, this);
        } catch (const std::system_error&) {
            break;  // the system starts no more threads: those running do the work
        }
    }
}

DecodeWorkers::~DecodeWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    returned.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void DecodeWorkers::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping && nextToDecode < paths.size()) {
        const std::size_t index = nextToDecode++;
        Decoded& slot = sounds[index];
        lock.unlock();
        try {
            decode(index, slot.sound);
        } catch (...) {
            slot.failure = std::current_exception();
        }
        const bool holdsMemory = slot.sound.pcm.capacity() > 0;
        lock.lock();
        slot.ready = true;
        decoded.notify_all();
        if (!holdsMemory)
            continue;
        returned.wait(lock, [&] { return stopping || !slot.ready; });
        if (slot.ready)
            return;  // stopping with the sound still lent: it goes with this object
        // Given back, so in OpenAL now: its memory goes before the next file.
        lock.unlock();
        std::vector<char>().swap(slot.sound.pcm);
        slot.sound.stream.reset();
        lock.lock();
    }
}

DecodedSound& DecodeWorkers::next()
{
    giveBack();
    if (nextToLend >= paths.size())
        throw std::out_of_range("DecodeWorkers::next: every sound was lent already");
    const std::size_t index = nextToLend++;
    if (workers.empty()) {
        decode(index, ownSound);
        return ownSound;
    }

    std::unique_lock<std::mutex> lock(mutex);
    Decoded& slot = sounds[index];
    decoded.wait(lock, [&] { return slot.ready; });
    if (slot.failure) {
        const std::exception_ptr failure = std::exchange(slot.failure, nullptr);
        slot.ready = false;
        lock.unlock();
        returned.notify_all();
        std::rethrow_exception(failure);
    }
    lent = &slot;
    return slot.sound;
}

void DecodeWorkers::decode(std::size_t index, DecodedSound& sound) const
{
    // Without a buffer (0) this is decodeSound.
    decodeSoundIntoBuffer(paths[index].c_str(), index < buffers.size() ? buffers[index] : 0, sound, streamAbove);
}

void DecodeWorkers::giveBack()
{
    if (!lent)
        return;
    Decoded& slot = *std::exchange(lent, nullptr);
    // A sound without PCM is the loading thread's to let go of (a stream it
    // did not take); one with PCM goes back to the worker waiting on it.
    const bool heldByWorker = slot.sound.pcm.capacity() > 0;
    if (!heldByWorker)
        slot.sound.stream.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        slot.ready = false;
    }
    if (heldByWorker)
        returned.notify_all();
}
