#include "catalogue/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

std::string fileErrorText(int error)
{
    if (error == notRegularFileError)
        return "not a regular file";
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

FileReadResult readFileBytes(const std::string& path)
{
    RegularFileOpen opened = openRegularFile(path);
    if (!opened.file)
        return {std::nullopt, opened.error};
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(opened.file.get(), chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {std::nullopt, errno};
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return {std::move(bytes), 0};
}
