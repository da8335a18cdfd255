// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_file.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Gives one in-memory file a path with a chosen extension: the constructor links a name in a fresh
// temporary directory to the descriptor's /proc entry, and set() then swaps the bytes behind that
// unchanging path.
[[noreturn]] void fail(const char* what)
{
    std::perror(what);
    std::abort();
}
}

InputFile::InputFile(const char* extension)
{
    fd = memfd_create("quenvale-fuzz-input", MFD_CLOEXEC);
    if (fd < 0)
        fail("memfd_create");
    char tmpl[] = "/tmp/quenvale-fuzz-XXXXXX";
    if (!mkdtemp(tmpl))
        fail("mkdtemp");
    dir = tmpl;
    link = dir + "/input." + extension;
    const std::string target = "/proc/self/fd/" + std::to_string(fd);
    if (symlink(target.c_str(), link.c_str()) != 0)
        fail("symlink");
}

InputFile::~InputFile()
{
    // The link goes first, because rmdir removes only an empty directory.
    unlink(link.c_str());
    rmdir(dir.c_str());
    close(fd);
}

void InputFile::set(const std::uint8_t* data, std::size_t size)
{
    // Without this, a 4-byte input after a 10-byte one would keep 6 old bytes.
    if (ftruncate(fd, 0) != 0)
        fail("ftruncate");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0)
            fail("pwrite");
        done += static_cast<std::size_t>(wrote);
    }
}
