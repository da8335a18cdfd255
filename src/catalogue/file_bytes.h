// Reading a whole file as bytes, the path taken byte for byte.
#pragma once

#include <optional>
#include <string>

struct FileReadResult {
    std::optional<std::string> bytes;  // empty when the file could not be read
    int error = 0;                     // errno of the failure
};

FileReadResult readFileBytes(const std::string& path);
