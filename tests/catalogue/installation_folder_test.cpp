// SPDX-License-Identifier: GPL-3.0-or-later
// Which installation a command-line tool works on: the same choice as the
// player's launcher, made over real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "catalogue/installation_folder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A prefix with a tool in bin/ and an installation in share/quenvale, a
// person's home and data folder, and a working directory.
struct Machine {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // paths below are built from it.
    TempDir root;
    fs::path prefix = root.path() / "usr";
    fs::path tool = prefix / "bin" / "quenvale-check";
    fs::path installed = prefix / "share" / "quenvale";
    fs::path home = root.path() / "home";
    fs::path xdg = root.path() / "xdg";
    fs::path work = root.path() / "work";

    // Only the working directory is created. The other members are just paths until a case puts
    // something there, so a fresh Machine has no installation at all.
    Machine() { fs::create_directories(work); }

    void catalogueIn(const fs::path& folder) const
    {
        // The file is named relative to the temporary root, because that is how root.write places
        // it.
        root.write(fs::relative(folder / "data" / "descriptor.lst", root.path()).string(), "Rain:rain.txt\n");
    }
};

TEST(InstallationFolder, InstalledFolderIsShareBesideTheToolsBin)
{
    // The tool's name is dropped and its bin folder exchanged for share/quenvale, whatever the
    // prefix: /opt/q/bin/quenvale-render gives /opt/q/share/quenvale.
    EXPECT_EQ(installedDataFolder("/usr/bin/quenvale-check"), fs::path("/usr/share/quenvale"));
    EXPECT_EQ(installedDataFolder("/opt/q/bin/quenvale-render"), fs::path("/opt/q/share/quenvale"));
    EXPECT_EQ(installedDataFolder("/stage/usr/local/bin/quenvale-check"), fs::path("/stage/usr/local/share/quenvale"));
}

TEST(InstallationFolder, PersonalFolderFollowsXdgDataHomeElseHome)
{
    struct Case {
        const char* what;
        std::string xdg, home;
        std::optional<fs::path> expected;
    };
    // An empty string stands for an unset variable. With neither variable there is no personal
    // folder, so the result is nullopt and not a path relative to nowhere.
    const Case cases[] = {
        {"XDG_DATA_HOME set", "/data/me", "/home/me", fs::path("/data/me/quenvale")},
        {"XDG_DATA_HOME unset", "", "/home/me", fs::path("/home/me/.local/share/quenvale")},
        {"XDG_DATA_HOME relative, so invalid", "data/me", "/home/me", fs::path("/home/me/.local/share/quenvale")},
        {"neither", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallationSearch search;
        search.xdgDataHome = c.xdg;
        search.home = c.home;
        EXPECT_EQ(personalInstallationFolder(search), c.expected);
    }
}

TEST(InstallationFolder, WorkingDirectoryThenPersonalThenInstalled)
{
    enum Where { Work, Personal, Installed };
    struct Case {
        const char* what;
        bool dataInWork, personalCatalogue, personalDataWithoutCatalogue, useXdg, installedCatalogue;
        Where expected;
    };
    // The first row has all three candidates present, so only their order decides; later rows take
    // candidates away one by one.
    const Case cases[] = {
        {"a data folder here wins, even an empty one", true, true, false, true, true, Work},
        {"the person's own installation next", false, true, false, true, true, Personal},
        {"the person's own under HOME", false, true, false, false, true, Personal},
        {"a personal folder without a catalogue does not count", false, false, true, true, true, Installed},
        {"the installed one last", false, false, false, true, true, Installed},
        {"nothing anywhere: the working directory", false, false, false, true, false, Work},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Machine for each row keeps one case's folders from being found by the next.
        Machine m;
        // A bare data folder is enough here, while the personal folder has to hold a catalogue
        // before it is chosen.
        if (c.dataInWork)
            fs::create_directories(m.work / "data");
        const fs::path personal = c.useXdg ? m.xdg / "quenvale" : m.home / ".local" / "share" / "quenvale";
        if (c.personalCatalogue)
            m.catalogueIn(personal);
        if (c.personalDataWithoutCatalogue)
            fs::create_directories(personal / "data");
        if (c.installedCatalogue)
            m.catalogueIn(m.installed);

        InstallationSearch search;
        search.workingDir = m.work;
        search.executable = m.tool;
        // HOME is set in every row, so the rows with useXdg also show that XDG_DATA_HOME is
        // preferred to it.
        search.xdgDataHome = c.useXdg ? m.xdg.string() : "";
        search.home = m.home.string();
        // In the last row Work is expected although it has no data folder: it is the fallback as
        // well as the first choice.
        const fs::path expected = c.expected == Work ? m.work : c.expected == Personal ? personal : m.installed;
        EXPECT_EQ(installationFolder(search), expected);
    }
}

} // namespace
