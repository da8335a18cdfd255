// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding workers of a load: every sound lent in list order, decoded
// exactly as on the loading thread, and no worker running ahead by more than
// the one sound it holds.
#include "audio/decode_workers.h"

#include "audio/sound_decoder.h"
#include "support/ogg_fixture.h"
#include "support/opened_files.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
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
        for (const std::string& file : files)
            std::filesystem::remove(file);
        const std::size_t ahead = std::max(1u, workers);  // the sounds taken before the first was given back
        for (std::size_t i = 1; i < files.size(); ++i) {
            const bool decoded = decoding.next().decoded;  // gives back the one before
            if (i >= ahead) {
                EXPECT_FALSE(decoded) << "sound " << i << " was decoded while the first was held";
            }
        }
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
