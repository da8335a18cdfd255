// SPDX-License-Identifier: GPL-3.0-or-later
// The files of one folder that something opens, as the kernel reports it
// (inotify): whatever reads them, a worker thread or a library, is seen.
#pragma once

#include <filesystem>
#include <set>
#include <string>

class OpenedFiles {
public:
    // Watches `folder` (not its subfolders) from now on.
    explicit OpenedFiles(const std::filesystem::path& folder);
    ~OpenedFiles();
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // The names of the files opened since the watch began, so far.
    const std::set<std::string>& names();

private:
    int watch = -1;
    std::set<std::string> opened;
};
