// SPDX-License-Identifier: GPL-3.0-or-later
// The output file: written beside its destination as a file of no name (or,
// asked to, under a hidden one), read back and put in place whole or not at
// all, as a plain WAV that says nothing of when it was made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "output_file.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<float> ramp(long frames)
{
    std::vector<float> samples(static_cast<std::size_t>(2 * frames));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
    return samples;
}

TEST(RenderOutputFile, WrittenWithNoNameOrAHiddenOneAndPutInPlaceWhole)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "no name" : "a hidden name");
        TempDir folder;
        const fs::path destination = folder.path() / "out.wav";
        std::string error;
        std::optional<OutputFile> file =
            OutputFile::create(destination.string(), OutputFormat::Wav, 44100, 1000, error, unnamed);
        ASSERT_TRUE(file) << error;
        const fs::path temporary = file->temporaryPath();
        if (unnamed) {
            // The folder's file system (ext4, tmpfs, btrfs, xfs) has files of no name.
            EXPECT_TRUE(temporary.empty());
            EXPECT_TRUE(entries(folder.path()).empty()) << "a file of no name shows in no folder";
        } else {
            EXPECT_EQ(temporary.parent_path(), folder.path());
            EXPECT_EQ(temporary.filename().string().rfind(".quenvale-render.", 0), 0u);
        }
        const std::vector<float> samples = ramp(1000);
        ASSERT_TRUE(file->write(samples.data(), 1000, error)) << error;
        EXPECT_FALSE(fs::exists(destination)) << "the destination appeared before the file was complete";
        ASSERT_TRUE(file->commit(false, error)) << error;
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"out.wav"});
        EXPECT_EQ(render_fixture::readHeard(destination).frames(), 1000);
    }

    TempDir folder;
    const fs::path destination = folder.path() / "out.wav";
    std::string error;
    std::optional<OutputFile> file = OutputFile::create(destination.string(), OutputFormat::Wav, 44100, 1000, error);
    ASSERT_TRUE(file) << error;
    const std::vector<float> samples = ramp(1000);
    ASSERT_TRUE(file->write(samples.data(), 1000, error)) << error;
    ASSERT_TRUE(file->commit(false, error)) << error;

    // A plain 44-byte header: RIFF, fmt and data, no chunk with a date or a
    // name that would change from one run to the next.
    const std::string bytes = readBack(destination);
    ASSERT_EQ(bytes.size(), 44u + 4000u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");

    // The permissions any new file gets, not mkstemp's private ones.
    struct stat status {};
    ASSERT_EQ(stat(destination.c_str(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(RenderOutputFile, WavTooLongForRiffIsWrittenAsRf64)
{
    TempDir folder;
    const fs::path destination = folder.path() / "week.wav";
    std::string error;
    // Opened for seven days of sound at 48 kHz; only a few frames written.
    std::optional<OutputFile> file =
        OutputFile::create(destination.string(), OutputFormat::Wav, 48000, 7LL * 86400 * 48000, error);
    ASSERT_TRUE(file) << error;
    const std::vector<float> samples = ramp(480);
    ASSERT_TRUE(file->write(samples.data(), 480, error)) << error;
    ASSERT_TRUE(file->commit(false, error)) << error;
    EXPECT_EQ(readBack(destination).substr(0, 4), "RF64");
    const render_fixture::Heard heard = render_fixture::readHeard(destination);
    EXPECT_EQ(heard.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    EXPECT_EQ(heard.frames(), 480);
}

TEST(RenderOutputFile, NothingLeftWhenDiscardedOrFailing)
{
    TempDir folder;
    const fs::path destination = folder.path() / "out.flac";
    std::string error;
    {
        std::optional<OutputFile> file =
            OutputFile::create(destination.string(), OutputFormat::Flac, 48000, 100, error, false);
        ASSERT_TRUE(file) << error;
        const std::vector<float> samples = ramp(100);
        ASSERT_TRUE(file->write(samples.data(), 100, error));
        EXPECT_EQ(entries(folder.path()).size(), 1u);
    }  // dropped unfinished: an interrupted render
    EXPECT_TRUE(entries(folder.path()).empty());

    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "no name" : "a hidden name");
        fs::remove(destination);
        // A file that appeared at the destination while rendering is kept.
        std::optional<OutputFile> file =
            OutputFile::create(destination.string(), OutputFormat::Flac, 48000, 100, error, unnamed);
        ASSERT_TRUE(file) << error;
        std::ofstream(destination) << "someone else's";
        EXPECT_FALSE(file->commit(false, error));
        EXPECT_EQ(error, "'" + destination.string() + "' appeared while rendering; kept it, wrote nothing");
        EXPECT_EQ(readBack(destination), "someone else's");
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"out.flac"});

        // With replace, it is replaced.
        file = OutputFile::create(destination.string(), OutputFormat::Flac, 48000, 100, error, unnamed);
        ASSERT_TRUE(file) << error;
        const std::vector<float> samples = ramp(100);
        ASSERT_TRUE(file->write(samples.data(), 100, error));
        ASSERT_TRUE(file->commit(true, error)) << error;
        EXPECT_EQ(readBack(destination).substr(0, 4), "fLaC");
        EXPECT_EQ(render_fixture::readHeard(destination).frames(), 100);
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"out.flac"});
    }

    // A folder that does not exist takes no file.
    EXPECT_FALSE(OutputFile::create((folder.path() / "no/such/out.wav").string(), OutputFormat::Wav, 44100, 1, error));
    EXPECT_EQ(error, "cannot write in the folder of '" + (folder.path() / "no/such/out.wav").string() +
                         "': No such file or directory");
}

TEST(RenderOutputFile, DestinationCheckedBeforeRendering)
{
    TempDir folder;
    const fs::path existing = folder.write("old.wav", "x");
    std::string error;
    EXPECT_TRUE(destinationUsable((folder.path() / "new.wav").string(), false, error));
    EXPECT_FALSE(destinationUsable(existing.string(), false, error));
    EXPECT_EQ(error, "'" + existing.string() + "' exists (--force overwrites it)");
    EXPECT_TRUE(destinationUsable(existing.string(), true, error));
    fs::create_directory(folder.path() / "dir.wav");
    EXPECT_FALSE(destinationUsable((folder.path() / "dir.wav").string(), true, error));
    EXPECT_EQ(error, "'" + (folder.path() / "dir.wav").string() + "' is a folder");
    // A dangling link is there all the same: without --force it is not replaced.
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "link.wav");
    EXPECT_FALSE(destinationUsable((folder.path() / "link.wav").string(), false, error));
}

} // namespace
