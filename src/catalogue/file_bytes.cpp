#include "catalogue/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
}

FileReadResult readFileBytes(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return {std::nullopt, errno};
    std::string bytes;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.append(chunk, got);
    // A directory opens but cannot be read; treat any read error as unreadable.
    if (std::ferror(file.get()))
        return {std::nullopt, errno ? errno : EIO};
    return {std::move(bytes), 0};
}
