// Reading the player's files: only regular files are opened, and nothing that
// could keep the reader waiting (a FIFO without a writer) or feeding it
// forever (a device) is read at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

    const FileReadResult read = readFileBytes(path);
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
