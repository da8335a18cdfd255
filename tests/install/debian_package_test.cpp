// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian packages of this build, made by CPack as scripts/package makes
// them from a Release build (the test fixture DebianPackages.Build leaves them
// in QUENVALE_PACKAGES_DIR): which package holds what, what each depends on,
// and the player started from the two unpacked into a throwaway root.
// (lintian and hardening-check on the same packages: check_debian_packages.cmake.)
#include <algorithm>
#include <set>
#include <sstream>

#include "installed_player.h"

namespace fs = std::filesystem;
using namespace installed;

namespace {

const std::string version = QUENVALE_VERSION;
const fs::path packagesDir = QUENVALE_PACKAGES_DIR;

std::string nativeArchitecture()
{
    const Outcome arch = runShell("dpkg --print-architecture");
    return arch.output.substr(0, arch.output.find('\n'));
}

struct Package {
    fs::path file;
    std::set<std::string> files;  // regular files, relative to /usr
    std::string control;
};

// The package's regular files and its control fields, read with dpkg-deb.
Package readPackage(const std::string& name, const std::string& architecture)
{
    Package package;
    package.file = packagesDir / (name + "_" + version + "_" + architecture + ".deb");
    EXPECT_TRUE(fs::is_regular_file(package.file)) << package.file << " was not made";
    const Outcome listing = runShell("dpkg-deb -c " + quoted(package.file));
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" ./usr/");
        if (line.rfind('-', 0) == 0 && at != std::string::npos)
            package.files.insert(line.substr(at + 7));
    }
    const Outcome control = runShell("dpkg-deb -f " + quoted(package.file));
    EXPECT_EQ(control.status, 0) << control.output;
    package.control = control.output;
    return package;
}

std::string field(const Package& package, const std::string& name)
{
    std::istringstream lines(package.control);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ": ", 0) == 0)
            return line.substr(name.size() + 2);
    return {};
}

class DebianPackage : public LaunchedPlayer {};

TEST_F(DebianPackage, TwoPackagesHoldTheInstallationAndRunUnpacked)
{
    const Package program = readPackage("quenvale", nativeArchitecture());
    const Package demo = readPackage("quenvale-data", "all");
    ASSERT_FALSE(HasFailure());

    // Each file in its package, and no file in both: dpkg refuses to
    // install two packages that share one.
    for (const std::string& file : programFiles())
        EXPECT_TRUE(program.files.count(file)) << file << " is not in quenvale";
    std::vector<std::string> demoOnly = demoFiles();
    for (const char* file : {"share/doc/quenvale-data/copyright", "share/doc/quenvale-data/changelog.gz"})
        demoOnly.push_back(file);
    for (const std::string& file : demoOnly)
        EXPECT_TRUE(demo.files.count(file)) << file << " is not in quenvale-data";
    for (const std::string& file : program.files)
        EXPECT_FALSE(demo.files.count(file)) << file << " is in both packages";
    // Only data in the package for every architecture, and the demo whole.
    for (const std::string& file : demo.files)
        EXPECT_TRUE(file.rfind("share/", 0) == 0) << file << " in quenvale-data";
    EXPECT_FALSE(std::any_of(program.files.begin(), program.files.end(),
                             [](const std::string& file) { return file.rfind("share/quenvale/", 0) == 0; }))
        << "quenvale holds part of the demo";

    // The program needs the demo of its own version, and the libraries it
    // links, as dpkg-shlibdeps found them; the demo needs nothing.
    EXPECT_EQ(field(program, "Version"), version);
    EXPECT_EQ(field(demo, "Version"), version);
    const std::string depends = field(program, "Depends");
    EXPECT_NE(depends.find("quenvale-data (= " + version + ")"), std::string::npos) << depends;
    for (const char* library : {"libwxgtk3.2-1", "libopenal1", "libvorbisfile3", "libgtk-3-0", "libsndfile1"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from " << depends;
    EXPECT_EQ(field(demo, "Depends"), "");

    // Both unpacked into a throwaway root: the launcher starts the player
    // there from any folder, and it plays the first ambience.
    const fs::path root = elsewhere.path() / "root";
    for (const Package* package : {&program, &demo}) {
        const Outcome unpack = runShell("dpkg-deb -x " + quoted(package->file) + " " + quoted(root));
        ASSERT_EQ(unpack.status, 0) << unpack.output;
    }
    ASSERT_NO_FATAL_FAILURE(start(root / "usr/bin/quenvale", elsewhere.path()));
    EXPECT_EQ(playerFolder(), fs::canonical(root / "usr/share/quenvale"));
    ASSERT_NO_FATAL_FAILURE(chooseFirstAmbience());
    expectStatus("Finished Loading Audio Data...");
}

} // namespace
