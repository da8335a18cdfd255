// SPDX-License-Identifier: GPL-3.0-or-later
#include "write_behind.h"

#include <system_error>

#include "output_file.h"

// Moves blocks between the mixing thread and one writer thread by index, so no samples are copied.
// An index is free, lent to the mixer, queued, or held by the writer. The caller alternates
// freeBlock and write, then calls finish before destruction. One condition variable serves both
// threads' waits, hence notify_all throughout.
WriteBehind::WriteBehind(OutputFile& file, std::size_t blockFrames, std::size_t depth)
    : file(file), blocks(depth + 1, std::vector<float>(2 * blockFrames))
{
    // One block more than may wait: the one being mixed.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        freeBlocks.push_back(i);
    try {
        writer = std::thread(&WriteBehind::run, this);
    } catch (const std::system_error&) {
        // No thread: write() writes each block itself.
    }
}

WriteBehind::~WriteBehind()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (writer.joinable())
        writer.join();
}

float* WriteBehind::freeBlock()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return !freeBlocks.empty(); });
    lent = freeBlocks.back();
    freeBlocks.pop_back();
    return blocks[lent].data();
}

bool WriteBehind::write(std::size_t first, std::size_t count, std::string& error)
{
    const Queued queued{lent, first, count};
    if (!writer.joinable()) {
        // Without a writer thread nothing sets failed or fills the queue, so the error is returned
        // here and finish succeeds at once.
        const bool written = count == 0 || writeNow(queued, error);
        freeBlocks.push_back(lent);
        return written;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (failed) {
            error = failure;
            freeBlocks.push_back(lent);
            return false;
        }
        if (count == 0)
            freeBlocks.push_back(lent);
        else
            queue.push_back(queued);
    }
    changed.notify_all();
    return true;
}

bool WriteBehind::finish(std::string& error)
{
    std::unique_lock<std::mutex> lock(mutex);
    // An empty queue is not enough: the last block leaves it before it is encoded, and writing
    // covers that gap.
    changed.wait(lock, [&] { return (queue.empty() && !writing) || failed; });
    if (failed) {
        error = failure;
        return false;
    }
    return true;
}

bool WriteBehind::writeNow(const Queued& queued, std::string& error)
{
    // Two floats make a frame, so first = 100 starts at float 200.
    const float* frames = blocks[queued.block].data() + 2 * queued.first;
    return file.write(frames, static_cast<std::int64_t>(queued.count), error);
}

void WriteBehind::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || !queue.empty(); });
        // Tested before the queue, so blocks still waiting at destruction are dropped.
        if (stopping)
            return;
        const Queued queued = queue.front();
        queue.pop_front();
        writing = true;
        // Unlocked while encoding, so the mixer can go on taking and queueing blocks; this one is
        // in neither list meanwhile.
        lock.unlock();
        std::string error;
        const bool written = writeNow(queued, error);
        lock.lock();
        writing = false;
        freeBlocks.push_back(queued.block);
        if (!written && !failed) {
            // What waits is never written: the render stops at the next block.
            failed = true;
            failure = error;
            // Given back so that a mixer waiting in freeBlock wakes and gets the error from its
            // next write.
            for (const Queued& dropped : queue)
                freeBlocks.push_back(dropped.block);
            queue.clear();
        }
        changed.notify_all();
    }
}
