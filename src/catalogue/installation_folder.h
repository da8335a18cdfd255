// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the installation (data/, sounds/, images/) that a command-line tool
// works on, the way the player's launcher does: the working directory when it
// holds data/; else the person's own installation,
// ${XDG_DATA_HOME:-~/.local/share}/quenvale, when it holds
// data/descriptor.lst; else the one installed beside the tool (share/quenvale
// under the tool's prefix). Needs only the standard library.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the choice depends on, so that it can be made for any process.
struct InstallationSearch {
    std::filesystem::path workingDir;
    // The running tool's own file, links resolved.
    std::filesystem::path executable;
    // The values of XDG_DATA_HOME and HOME; empty when unset.
    std::string xdgDataHome;
    std::string home;
};

// The person's own installation folder, whether or not it exists; nothing
// when neither XDG_DATA_HOME (absolute) nor HOME says where it is.
std::optional<std::filesystem::path> personalInstallationFolder(const InstallationSearch& search);

// share/quenvale of the prefix that holds `executable` in its bin/ folder,
// whether or not it exists.
std::filesystem::path installedDataFolder(const std::filesystem::path& executable);

// The folder to work in, by the order above. The working directory when none
// of them holds an installation: what is missing is then reported as the
// tool would report it anywhere.
std::filesystem::path installationFolder(const InstallationSearch& search);

// The same for this process: its working directory, /proc/self/exe and its
// environment.
std::filesystem::path installationFolder();
