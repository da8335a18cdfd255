// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and reading the player's files. Only a regular file is ever opened
// for reading: a FIFO or a device named in a pack could keep the reader
// waiting, or feeding it, forever.
#pragma once

#include <optional>
#include <string>

#include <cstddef>

// The error of a path that names something other than a regular file.
inline constexpr int notRegularFileError = -1;
// The error of a file larger than the reader takes.
inline constexpr int fileTooLargeError = -2;

// The most the player reads of a text file (catalogue, description) and of a
// picture: far beyond any real one, and a bound on what a broken or hostile
// file can make it hold.
inline constexpr std::size_t textFileLimit = std::size_t{16} << 20;
inline constexpr std::size_t pictureFileLimit = std::size_t{64} << 20;

// Why a file could not be read, in plain words: errno's text, that it is not a
// regular file, or (with the limit it passed) that it is too large.
std::string fileErrorText(int error, std::size_t limit = 0);

// A read-only file descriptor, closed when the owner goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd; }
    // Hands the descriptor over to a new owner (fdopen, sf_open_fd, ...).
    int release();
    explicit operator bool() const { return fd >= 0; }

private:
    int fd = -1;
};

struct RegularFileOpen {
    FileDescriptor file;  // open when error is 0
    int error = 0;        // errno of the failure, or notRegularFileError
};

// Opens `path` (taken byte for byte) for reading when, once open, it is a
// regular file. The open itself never waits: a FIFO without a writer is
// opened non-blocking, looked at with fstat and refused.
RegularFileOpen openRegularFile(const std::string& path);

struct FileReadResult {
    std::optional<std::string> bytes;  // empty when the file could not be read
    int error = 0;                     // errno, notRegularFileError or fileTooLargeError
};

// The whole of a regular file of at most `limit` bytes; a larger one is not
// read at all (fileTooLargeError), whatever its size claimed when opened.
FileReadResult readFileBytes(const std::string& path, std::size_t limit);
