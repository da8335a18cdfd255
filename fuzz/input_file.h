// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz input as a file that the code under test opens by name: an
// in-memory file (memfd) reached through a symbolic link whose name ends in
// the extension the player looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class InputFile {
public:
    explicit InputFile(const char* extension);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's contents with the input.
    void set(const std::uint8_t* data, std::size_t size);
    const char* path() const { return link.c_str(); }

private:
    int fd = -1;
    std::string dir;
    std::string link;
};
