// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding workers of a load: every sound lent in list order, decoded
// exactly as on the loading thread, or put by the worker into the buffer it
// was given exactly as the loading thread would put it there, and no worker
// running ahead by more than the one decoded sound it holds.
#include "audio/decode_workers.h"

#include "audio/sound_decoder.h"
#include "audio/voice_objects.h"
#include "support/live_audio_objects.h"
#include "support/ogg_fixture.h"
#include "support/opened_files.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const unsigned workerCounts[] = {0, 1, 2, 3, 8};

class DecodeWorkersTest : public testing::Test {
protected:
    TempDir dir;

    // Ogg files of different lengths, formats and rates, with files that
    // decode to nothing between them.
    std::vector<std::string> mixedFiles()
    {
        std::vector<std::string> files;
        for (int i = 0; i < 12; ++i) {
            const int channels = 1 + i % 2;
            const long rate = i % 3 == 0 ? 44100 : 22050;
            files.push_back(dir.write("s" + std::to_string(i) + ".ogg",
                                      fixture::oggVorbisTones(channels, rate, 1000 + 700 * i, i + 1))
                                .string());
        }
        files.insert(files.begin() + 3, (dir.path() / "missing.ogg").string());
        files.insert(files.begin() + 5, dir.write("text.ogg", "no Ogg Vorbis here").string());
        files.insert(files.begin() + 7, dir.write("ramp.wav", fixture::wavPcm16Ramps(1, 22050, 500)).string());
        files.insert(files.begin() + 9, "");
        return files;
    }
};

TEST_F(DecodeWorkersTest, LendsEverySoundInListOrderAsDecodedOnOneThread)
{
    const std::vector<std::string> files = mixedFiles();
    // Sounds of more than 8000 bytes of PCM are left open to be streamed.
    for (const std::uint64_t streamAbove : {UINT64_MAX, std::uint64_t{8000}}) {
        for (const unsigned workers : workerCounts) {
            SCOPED_TRACE(testing::Message() << workers << " workers, streaming above " << streamAbove);
            DecodeWorkers decoding(files, workers, streamAbove);
            EXPECT_EQ(decoding.workerCount(), std::min<std::size_t>(workers, files.size()));
            for (const std::string& file : files) {
                SCOPED_TRACE(file);
                DecodedSound expected;
                decodeSound(file.c_str(), expected, streamAbove);

                DecodedSound& sound = decoding.next();
                EXPECT_EQ(sound.decoded, expected.decoded);
                EXPECT_EQ(sound.format, expected.format);
                EXPECT_EQ(sound.rate, expected.rate);
                EXPECT_TRUE(sound.pcm == expected.pcm)
                    << "got " << sound.pcm.size() << " bytes, expected " << expected.pcm.size();
                EXPECT_EQ(sound.problem.reason, expected.problem.reason);
                ASSERT_EQ(sound.stream != nullptr, expected.stream != nullptr);
                if (sound.stream) {
                    // Left at its start: it reads as a fresh opening does.
                    std::vector<char> streamed, fresh;
                    readWholeSound(*sound.stream, streamed);
                    readWholeSound(*expected.stream, fresh);
                    EXPECT_FALSE(streamed.empty());
                    EXPECT_TRUE(streamed == fresh);
                }
                decoding.giveBack();
            }
            EXPECT_THROW(decoding.next(), std::out_of_range) << "lent past the end of the list";
        }
    }
}

TEST_F(DecodeWorkersTest, WorkersGivenBuffersFillThemAsTheLoadingThreadWould)
{
    // The audio tests run on a device of OpenAL Soft's null backend.
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    const std::vector<std::string> files = mixedFiles();
    // Streamed sounds, and a sound whose buffer is 0 (no name left), stay
    // for the loading thread.
    for (const std::uint64_t streamAbove : {UINT64_MAX, std::uint64_t{8000}}) {
        for (const unsigned workers : workerCounts) {
            SCOPED_TRACE(testing::Message() << workers << " workers, streaming above " << streamAbove);
            std::vector<ALuint> filled(files.size()), expected(files.size());
            alGenBuffers(static_cast<ALsizei>(filled.size()), filled.data());
            alGenBuffers(static_cast<ALsizei>(expected.size()), expected.data());
            std::vector<ALuint> given = filled;
            given[1] = 0;
            ALuint fresh = 0;
            alGenBuffers(1, &fresh);
            {
                DecodeWorkers decoding(files, workers, streamAbove, given);
                for (std::size_t i = 0; i < files.size(); ++i) {
                    SCOPED_TRACE(files[i]);
                    DecodedSound wanted;
                    decodeSound(files[i].c_str(), wanted, streamAbove);
                    const SoundProblem wantedProblem = uploadVoice(expected[i], 0, false, wanted);

                    DecodedSound& sound = decoding.next();
                    const bool byWorker = given[i] != 0 && wanted.decoded;
                    EXPECT_EQ(sound.inBuffer, byWorker);
                    EXPECT_EQ(sound.stream != nullptr, wanted.stream != nullptr);
                    if (byWorker) {
                        EXPECT_TRUE(sound.pcm.empty()) << "the PCM stays with the worker";
                        EXPECT_EQ(sound.problem.reason, wantedProblem.reason);
                        EXPECT_EQ(bufferData(filled[i]), bufferData(expected[i]));
                    } else {
                        EXPECT_TRUE(sound.pcm == wanted.pcm);
                        EXPECT_EQ(bufferData(filled[i]), bufferData(fresh)) << "a buffer the worker did not fill is as new";
                    }
                    // What the loading thread does with it gives the voice the same sound.
                    ALuint source = 0;
                    alGenSources(1, &source);
                    const SoundProblem problem = uploadVoice(filled[i], source, true, sound);
                    if (!sound.stream) {
                        EXPECT_EQ(problem.reason, wantedProblem.reason);
                        ALint attached = 0;
                        alGetSourcei(source, AL_BUFFER, &attached);
                        EXPECT_EQ(static_cast<ALuint>(attached), filled[i]);
                        EXPECT_EQ(bufferData(filled[i]), bufferData(expected[i]));
                    }
                    alDeleteSources(1, &source);
                    decoding.giveBack();
                }
            }
            alDeleteBuffers(static_cast<ALsizei>(filled.size()), filled.data());
            alDeleteBuffers(static_cast<ALsizei>(expected.size()), expected.data());
            alDeleteBuffers(1, &fresh);
            EXPECT_EQ(alGetError(), AL_NO_ERROR);
        }
    }
}

TEST_F(DecodeWorkersTest, NoWorkerRunsAheadOfTheSoundItHolds)
{
    // While the loading thread holds the first sound, each worker has taken
    // at most one file: those after the first `workers` are not opened yet,
    // and removing them now leaves them undecoded.
    for (const unsigned workers : workerCounts) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        TempDir folder;
        std::vector<std::string> files;
        for (int i = 0; i < 12; ++i)
            files.push_back(folder.write("s" + std::to_string(i) + ".ogg",
                                         fixture::oggVorbisTones(1, 22050, 2000, i + 1))
                                .string());
        DecodeWorkers decoding(files, workers);
        ASSERT_TRUE(decoding.next().decoded);
        // The last first: a worker whose file is gone holds nothing and goes
        // on to the next file, which must be gone already.
        for (auto file = files.rbegin(); file != files.rend(); ++file)
            std::filesystem::remove(*file);
        const std::size_t ahead = std::max(1u, workers);  // the sounds taken before the first was given back
        for (std::size_t i = 1; i < files.size(); ++i) {
            const bool decoded = decoding.next().decoded;  // gives back the one before
            if (i >= ahead) {
                EXPECT_FALSE(decoded) << "sound " << i << " was decoded while the first was held";
            }
        }
    }
}

TEST_F(DecodeWorkersTest, WorkersFillingBuffersGoOnWhileTheLoadingThreadHoldsASound)
{
    // A sound in its buffer holds no memory beside it, so its worker does
    // not wait for the loading thread, which may be busy showing progress.
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i)
        files.push_back(dir.write("s" + std::to_string(i) + ".ogg", fixture::oggVorbisTones(1, 22050, 2000, i + 1))
                            .string());
    for (const unsigned workers : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        std::vector<ALuint> buffers(files.size());
        alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        {
            DecodeWorkers decoding(files, workers, UINT64_MAX, buffers);
            ASSERT_TRUE(decoding.next().inBuffer);  // held to the end of this scope
            const auto filled = [&] {
                return std::all_of(buffers.begin(), buffers.end(), [](ALuint buffer) {
                    ALint size = 0;
                    alGetBufferi(buffer, AL_SIZE, &size);
                    return size > 0;
                });
            };
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!filled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(filled()) << "the workers waited for the first sound to be given back";
        }
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
}

TEST_F(DecodeWorkersTest, ALoadCutShortStopsItsWorkers)
{
    std::vector<std::string> files;
    for (int i = 0; i < 24; ++i)
        files.push_back(dir.write("s" + std::to_string(i) + ".ogg",
                                  fixture::oggVorbisTones(2, 44100, 20000, i + 1))
                            .string());
    for (const unsigned workers : workerCounts) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        {
            DecodeWorkers untouched(files, workers);
        }
        OpenedFiles opened(dir.path());
        {
            DecodeWorkers decoding(files, workers);
            EXPECT_TRUE(decoding.next().decoded);
            EXPECT_TRUE(decoding.next().decoded);
            // Leaving the scope holding a sound joins every worker.
        }
        // Each worker finished the sound it was decoding and took no other:
        // the two lent, and one more a worker at the most.
        const std::size_t read = opened.names().size();
        EXPECT_GE(read, 2u);
        EXPECT_LE(read, 2u + workers) << "the workers decoded on after the stop";
    }
}

} // namespace
