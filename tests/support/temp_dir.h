// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh directory for one test's files, removed with everything in it, and
// a working directory and a home directory for one test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    // Writes `bytes` to a file below the directory, creating parent folders.
    std::filesystem::path write(const std::string& relative, std::string_view bytes) const;

private:
    std::filesystem::path root;
};

// The whole of a file, or what could be read of it ("" when it cannot be
// opened). Read in one go: the test programs' own code is built without much
// optimisation, where a character-at-a-time copy of a rendered file takes
// seconds.
std::string readBack(const std::filesystem::path& file);

// Changes the working directory for the life of the object.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::filesystem::path& dir);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path previous;
};

// HOME, and so the per-user configuration file, in another directory for the
// life of the object.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::string previous;
    bool wasSet = false;
};
