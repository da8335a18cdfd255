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
    : paths(std::move(files)), streamAbove(streamAbove), buffers(std::move(buffers)),
      slots(std::min<std::size_t>(workerCount, paths.size()))
{
    workers.reserve(slots.size());
    for (Slot& slot : slots) {
        try {
            workers.emplace_back(&DecodeWorkers::work, this, std::ref(slot));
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

void DecodeWorkers::work(Slot& slot)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        returned.wait(lock, [&] { return stopping || !slot.ready; });
        const bool done = stopping || nextToDecode >= paths.size();
        const std::size_t index = done ? 0 : nextToDecode++;
        lock.unlock();
        // The slot is this worker's alone until it is marked ready. The
        // sound given back is in OpenAL now: its memory goes at once, so
        // that a worker holds no more than the sound it decodes.
        std::vector<char>().swap(slot.sound.pcm);
        slot.sound.stream.reset();
        if (done)
            return;
        std::exception_ptr failure;
        try {
            decode(index, slot.sound);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        slot.index = index;
        slot.failure = failure;
        slot.ready = true;
        decoded.notify_all();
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
    Slot* found = nullptr;
    decoded.wait(lock, [&] {
        for (Slot& slot : slots) {
            if (slot.ready && slot.index == index) {
                found = &slot;
                return true;
            }
        }
        return false;
    });
    if (found->failure) {
        const std::exception_ptr failure = std::exchange(found->failure, nullptr);
        found->ready = false;
        lock.unlock();
        returned.notify_all();
        std::rethrow_exception(failure);
    }
    lent = found;
    return found->sound;
}

void DecodeWorkers::decode(std::size_t index, DecodedSound& sound) const
{
    // Without a buffer (0) this is decodeSound.
    decodeSoundIntoBuffer(paths[index].c_str(), index < buffers.size() ? buffers[index] : 0, sound, streamAbove);
}

void DecodeWorkers::giveBack()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!lent)
            return;
        lent->ready = false;
        lent = nullptr;
    }
    returned.notify_all();
}
