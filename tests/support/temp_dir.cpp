// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Gives a test its own surroundings and takes them away by scope: the constructors make or switch
// something, and the destructors undo it. The working directory and HOME belong to the whole
// process, so nested scopes must end in reverse order to restore the right values.
TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quenvale-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    root = pattern;
}

TempDir::~TempDir()
{
    // With an error code the removal reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path TempDir::write(const std::string& relative, std::string_view bytes) const
{
    const std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir)
    : previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}

ScopedHome::ScopedHome(const std::filesystem::path& home)
{
    if (const char* old = std::getenv("HOME")) {
        // Copied, because the setenv below may invalidate the pointer getenv returned.
        previous = old;
        wasSet = true;
    }
    setenv("HOME", home.c_str(), 1);
}

ScopedHome::~ScopedHome()
{
    if (wasSet)
        setenv("HOME", previous.c_str(), 1);
    else
        unsetenv("HOME");
}

std::string readBack(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}
