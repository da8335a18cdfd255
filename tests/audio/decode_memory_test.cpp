// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding workers' memory, counted by this program's own allocator
// (every operator new of the process goes through it): what a worker still
// holds of a sound it has given back or put in its buffer, and a sound that
// runs out of memory while it is decoded (an allocation above a limit fails, as on a machine
// whose memory is full).
#include "audio/audio_device.h"
#include "audio/decode_workers.h"
#include "audio/voice_objects.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

namespace {
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};  // the most liveBytes has been
std::atomic<std::size_t> largestAllocation{SIZE_MAX};

// Each block carries its size before it, for the count at its release.
constexpr std::size_t header = alignof(std::max_align_t);
}

void* operator new(std::size_t size)
{
    if (size > largestAllocation)
        throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes += size;
    std::size_t peak = peakBytes;
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + header;
}

void operator delete(void* memory) noexcept
{
    if (!memory)
        return;
    auto* block = static_cast<unsigned char*>(memory) - header;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete[](void* memory) noexcept
{
    operator delete(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

namespace {

using namespace std::chrono_literals;

// Holds every allocation to `limit` bytes for the life of the object.
class MemoryLimit {
public:
    explicit MemoryLimit(std::size_t limit) { largestAllocation = limit; }
    ~MemoryLimit() { largestAllocation = SIZE_MAX; }
};

bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The default output on OpenAL Soft's null backend, its context current.
AudioDevice nullDevice()
{
    setenv("ALSOFT_DRIVERS", "null", 0);  // ctest sets it; by hand it may be missing
    AudioDevice device;
    device.open();
    return device;
}

class DecodingMemory : public testing::Test {
protected:
    TempDir dir;
    // 400,000 stereo frames: 1.6 MB decoded.
    std::string big = dir.write("big.ogg", fixture::oggVorbisTones(2, 44100, 400000, 7)).string();

    std::string small(int i)
    {
        return dir.write("small" + std::to_string(i) + ".ogg", fixture::oggVorbisTones(1, 22050, 1000, i + 1))
            .string();
    }
};

TEST_F(DecodingMemory, AWorkerLetsGoOfASoundOnceItIsGivenBack)
{
    const std::vector<std::string> files = {big, small(0), small(1), small(2), small(3)};
    for (const unsigned workers : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        const std::size_t before = liveBytes;
        DecodeWorkers decoding(files, workers);
        const std::size_t bigBytes = decoding.next().pcm.size();
        ASSERT_GT(bigBytes, 1'500'000u);
        decoding.giveBack();  // it is in OpenAL now
        EXPECT_TRUE(decoding.next().decoded);
        EXPECT_TRUE(eventually([&] { return liveBytes < before + bigBytes / 2; }))
            << liveBytes - before << " bytes held after the big sound was given back";
    }
}

TEST_F(DecodingMemory, AWorkerThatFillsTheBufferLetsGoOfTheSoundBeforeItIsLent)
{
    const AudioDevice openAl = nullDevice();
    ASSERT_TRUE(openAl.isOpen());

    const std::vector<std::string> files = {big, small(0), small(1), small(2), small(3)};
    for (const unsigned workers : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        std::vector<ALuint> buffers(files.size());
        alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        {
            const std::size_t before = liveBytes;
            DecodeWorkers decoding(files, workers, UINT64_MAX, buffers);
            const DecodedSound& first = decoding.next();  // held, not given back
            ASSERT_TRUE(first.inBuffer);
            ALint bigBytes = 0;
            alGetBufferi(buffers[0], AL_SIZE, &bigBytes);
            ASSERT_GT(bigBytes, 1'500'000);
            EXPECT_TRUE(eventually([&] { return liveBytes < before + static_cast<std::size_t>(bigBytes) / 2; }))
                << liveBytes - before << " bytes held while the big sound, already in its buffer, was lent";
        }
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    }
}

TEST_F(DecodingMemory, ASoundDecodedIntoItsBufferIsNeverHeldBesideIt)
{
    const AudioDevice openAl = nullDevice();
    ASSERT_TRUE(openAl.isOpen());
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    DecodedSound sound;
    const std::size_t before = liveBytes;
    peakBytes = before;
    decodeSoundIntoBuffer(big.c_str(), buffer, sound);
    ASSERT_TRUE(sound.inBuffer);
    ALint bigBytes = 0;
    alGetBufferi(buffer, AL_SIZE, &bigBytes);
    ASSERT_GT(bigBytes, 1'500'000);
    EXPECT_LT(peakBytes - before, static_cast<std::size_t>(bigBytes) / 8)
        << "a copy of the sound was held beside its buffer";
    alDeleteBuffers(1, &buffer);
}

TEST_F(DecodingMemory, ASoundThatRunsOutOfMemoryIsThrownOnTheLoadingThreadInItsTurn)
{
    const std::vector<std::string> files = {small(0), big, small(1), small(2)};
    for (const unsigned workers : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        const MemoryLimit limit(1'000'000);  // less than the big sound decoded
        DecodeWorkers decoding(files, workers);
        EXPECT_TRUE(decoding.next().decoded);
        EXPECT_THROW(decoding.next(), std::bad_alloc);
        // The sounds after it are lent all the same, in their order.
        const DecodedSound& third = decoding.next();
        EXPECT_TRUE(third.decoded);
        EXPECT_EQ(third.format, AL_FORMAT_MONO16) << "small(1) is mono";
        EXPECT_TRUE(decoding.next().decoded);
    }
}

} // namespace
