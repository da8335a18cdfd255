// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

std::string fileErrorText(int error, std::size_t limit)
{
    if (error == notRegularFileError)
        return "not a regular file";
    if (error == fileTooLargeError)
        return "larger than " + std::to_string(limit >> 20) + " MiB";
    return std::strerror(error);
}

FileDescriptor::~FileDescriptor()
{
    if (fd >= 0)
        ::close(fd);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

int FileDescriptor::release()
{
    return std::exchange(fd, -1);
}

RegularFileOpen openRegularFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file)
        return {FileDescriptor(), errno};
    // The descriptor's own file, not a second look at the path, which could
    // have been swapped meanwhile.
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
        return {FileDescriptor(), errno};
    if (!S_ISREG(status.st_mode))
        return {FileDescriptor(), S_ISDIR(status.st_mode) ? EISDIR : notRegularFileError};
    // Reads of a regular file block as usual from here on.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags == -1 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return {FileDescriptor(), errno};
    return {std::move(file), 0};
}

FileReadResult readFileBytes(const std::string& path, std::size_t limit)
{
    RegularFileOpen opened = openRegularFile(path);
    if (!opened.file)
        return {std::nullopt, opened.error};
    struct stat status;
    if (::fstat(opened.file.get(), &status) != 0)
        return {std::nullopt, errno};
    const auto claimed = static_cast<std::uint64_t>(status.st_size);
    if (claimed > limit)
        return {std::nullopt, fileTooLargeError};
    // Read into room for the size it claims, one byte more to see the end;
    // a file that grows meanwhile (or claims 0, as those of /proc) grows the
    // string only up to the limit.
    std::string bytes(static_cast<std::size_t>(claimed) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                return {std::nullopt, fileTooLargeError};
            bytes.resize(std::min(std::max(bytes.size() * 2, std::size_t{65536}), limit + 1));
        }
        const ssize_t got = ::read(opened.file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {std::nullopt, errno};
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return {std::move(bytes), 0};
}
