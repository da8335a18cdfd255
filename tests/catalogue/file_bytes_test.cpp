// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the player's files: only regular files are opened, and nothing that
// could keep the reader waiting (a FIFO without a writer) or feeding it
// forever (a device) is read at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/file_bytes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct FileCase {
    const char* name;
    // Makes the thing to read below `dir` and returns its path.
    std::string (*make)(const fs::path& dir);
    int error;  // 0: read, with the bytes "bytes"
};

std::string regularFile(const fs::path& dir)
{
    const fs::path path = dir / "file";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("bytes", file);
    std::fclose(file);
    return path;
}

std::string linkTo(const fs::path& dir, const fs::path& target)
{
    const fs::path link = dir / "link";
    fs::create_symlink(target, link);
    return link;
}

std::string fifo(const fs::path& dir)
{
    const fs::path path = dir / "fifo";
    mkfifo(path.c_str(), 0600);
    return path;
}

const FileCase fileCases[] = {
    {"RegularFile", regularFile, 0},
    {"LinkToARegularFile", [](const fs::path& dir) { return linkTo(dir, regularFile(dir)); }, 0},
    {"Missing", [](const fs::path& dir) { return (dir / "missing").string(); }, ENOENT},
    {"Folder", [](const fs::path& dir) { return dir.string(); }, EISDIR},
    {"FifoWithoutAWriter", fifo, notRegularFileError},
    {"LinkToAFifo", [](const fs::path& dir) { return linkTo(dir, fifo(dir)); }, notRegularFileError},
    {"EndlessDevice", [](const fs::path&) { return std::string("/dev/zero"); }, notRegularFileError},
    {"LinkToAnEndlessDevice", [](const fs::path& dir) { return linkTo(dir, "/dev/zero"); }, notRegularFileError},
};

class ReadingAFile : public testing::TestWithParam<FileCase> {};

TEST_P(ReadingAFile, ReadsRegularFilesOnlyAndNeverWaits)
{
    TempDir dir;
    const std::string path = GetParam().make(dir.path());

    const FileReadResult read = readFileBytes(path, textFileLimit);
    EXPECT_EQ(read.error, GetParam().error);
    if (GetParam().error == 0) {
        ASSERT_TRUE(read.bytes);
        EXPECT_EQ(*read.bytes, "bytes");
    } else {
        EXPECT_FALSE(read.bytes);
    }

    const RegularFileOpen opened = openRegularFile(path);
    EXPECT_EQ(opened.error, GetParam().error);
    EXPECT_EQ(static_cast<bool>(opened.file), GetParam().error == 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadingAFile, testing::ValuesIn(fileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(ReadingAFile, SaysWhyInPlainWords)
{
    EXPECT_EQ(fileErrorText(notRegularFileError), "not a regular file");
    EXPECT_EQ(fileErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(fileErrorText(fileTooLargeError, textFileLimit), "larger than 16 MiB");
    EXPECT_EQ(fileErrorText(fileTooLargeError, pictureFileLimit), "larger than 64 MiB");
}

// A file larger than the reader takes is not read at all, whatever its size
// says when it is opened; one within the limit is read whole.
TEST(ReadingAFile, OnlyUpToItsLimit)
{
    TempDir dir;
    constexpr std::size_t limit = 1000;
    const fs::path exact = dir.write("exact", std::string(limit, 'x'));
    const fs::path over = dir.write("over", std::string(limit + 1, 'x'));

    const FileReadResult whole = readFileBytes(exact, limit);
    ASSERT_TRUE(whole.bytes);
    EXPECT_EQ(whole.bytes->size(), limit);
    const FileReadResult refused = readFileBytes(over, limit);
    EXPECT_FALSE(refused.bytes);
    EXPECT_EQ(refused.error, fileTooLargeError);

    // A sparse file of a gigabyte takes no disk and no time to refuse.
    const fs::path sparse = dir.path() / "sparse";
    { std::ofstream touch(sparse); }
    fs::resize_file(sparse, std::uintmax_t{1} << 30);
    const FileReadResult huge = readFileBytes(sparse, textFileLimit);
    EXPECT_FALSE(huge.bytes);
    EXPECT_EQ(huge.error, fileTooLargeError);

    // The files of /proc say they hold nothing and are read to their end,
    // up to the limit all the same.
    const FileReadResult status = readFileBytes("/proc/self/status", textFileLimit);
    ASSERT_TRUE(status.bytes) << fileErrorText(status.error);
    EXPECT_NE(status.bytes->find("Pid:"), std::string::npos);
    const FileReadResult cut = readFileBytes("/proc/self/status", 16);
    EXPECT_FALSE(cut.bytes);
    EXPECT_EQ(cut.error, fileTooLargeError);
}

TEST(ReadingAFile, AnOpenedFileBlocksAsUsualAndClosesWithItsOwner)
{
    TempDir dir;
    RegularFileOpen opened = openRegularFile(regularFile(dir.path()));
    ASSERT_TRUE(opened.file);
    const int fd = opened.file.get();
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);

    FileDescriptor moved = std::move(opened.file);
    EXPECT_FALSE(opened.file);
    EXPECT_EQ(moved.get(), fd);
    { FileDescriptor gone = std::move(moved); }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
