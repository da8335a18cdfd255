// SPDX-License-Identifier: GPL-3.0-or-later
// The render's output written on a thread of its own, so that encoding one
// block (Ogg Vorbis, FLAC, or only converting it for a WAV) runs beside the
// mixing of the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OutputFile;

// Hands out blocks to mix into and writes them to the file in the order they
// come back, at most `depth` of them waiting; the mixing waits for a block to
// be free. Where no thread can be started, each block is written at once.
class WriteBehind {
public:
    WriteBehind(OutputFile& file, std::size_t blockFrames, std::size_t depth = 4);
    // Stops after the block being written (a render that ends early) and
    // joins the writer; the file is left to its owner.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Room for blockFrames interleaved stereo frames; waits for a free block.
    float* freeBlock();
    // Queues `count` frames from frame `first` of the block freeBlock gave
    // last. False, with its error, once a write has failed.
    bool write(std::size_t first, std::size_t count, std::string& error);
    // Waits until every queued frame is written. False, with the error of
    // the write that failed.
    bool finish(std::string& error);

private:
    struct Queued {
        std::size_t block, first, count;
    };

    void run();
    bool writeNow(const Queued& queued, std::string& error);

    OutputFile& file;
    std::vector<std::vector<float>> blocks;
    std::vector<std::size_t> freeBlocks;
    std::size_t lent = 0;  // the block freeBlock gave last
    std::deque<Queued> queue;
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;  // the writer holds a block
    bool stopping = false;
    bool failed = false;
    std::string failure;  // the failed write's error
    std::thread writer;
};
