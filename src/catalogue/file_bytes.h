// Opening and reading the player's files. Only a regular file is ever opened
// for reading: a FIFO or a device named in a pack could keep the reader
// waiting, or feeding it, forever.
#pragma once

#include <optional>
#include <string>

// The error of a path that names something other than a regular file.
inline constexpr int notRegularFileError = -1;

// Why a file could not be read, in plain words (errno's text, or that it is
// not a regular file).
std::string fileErrorText(int error);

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
    int error = 0;                     // errno of the failure, or notRegularFileError
};

FileReadResult readFileBytes(const std::string& path);
