// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/installation_folder.h"

#include <cstdlib>
#include <system_error>

#include "quenvale/install_layout.h"

namespace fs = std::filesystem;

namespace {

// Picks the folder to work in by testing the candidates in turn. The overload without arguments
// gathers this process's paths and environment into an InstallationSearch, and the other decides
// from that and the file system alone. A failed file test counts as "not there" instead of
// throwing.
bool holdsCatalogue(const fs::path& folder)
{
    std::error_code ignored;
    return fs::is_regular_file(folder / "data" / "descriptor.lst", ignored);
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // A std::string must not be built from null, so an unset variable becomes an empty one.
    return value ? value : "";
}

} // namespace

std::optional<fs::path> personalInstallationFolder(const InstallationSearch& search)
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the launcher does.
    const fs::path xdg = search.xdgDataHome;
    // An empty path is not absolute either, so an unset variable also falls through to HOME.
    if (xdg.is_absolute())
        return xdg / "quenvale";
    if (!search.home.empty())
        return fs::path(search.home) / ".local" / "share" / "quenvale";
    return std::nullopt;
}

fs::path installedDataFolder(const fs::path& executable)
{
    return (executable.parent_path() / installLayout::binToData).lexically_normal();
}

fs::path installationFolder(const InstallationSearch& search)
{
    std::error_code ignored;
    // Any data directory is enough here, while the later candidates must hold the catalogue file
    // itself.
    if (fs::is_directory(search.workingDir / "data", ignored))
        return search.workingDir;
    if (const auto personal = personalInstallationFolder(search); personal && holdsCatalogue(*personal))
        return *personal;
    if (!search.executable.empty()) {
        const fs::path installed = installedDataFolder(search.executable);
        if (holdsCatalogue(installed))
            return installed;
    }
    return search.workingDir;
}

fs::path installationFolder()
{
    std::error_code failed;
    InstallationSearch search;
    search.workingDir = fs::current_path(failed);
    // Without /proc only the working directory and the person's folder count.
    search.executable = fs::read_symlink("/proc/self/exe", failed);
    // A successful read_symlink clears the error, so this tells of that call alone, not of
    // current_path. An empty executable makes the search pass over the installed folder.
    if (failed)
        search.executable.clear();
    search.xdgDataHome = environment("XDG_DATA_HOME");
    search.home = environment("HOME");
    return installationFolder(search);
}
