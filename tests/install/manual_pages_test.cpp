// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages as the package installs them (gzipped), read with man:
// each renders without a warning from man and groff, and describes every
// option that its program's --help names, so that an option added to a
// program and not to its page fails here. And the launcher's own two
// options, which the player's page documents.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "installed_player.h"
#include "support/text_pattern.h"

namespace fs = std::filesystem;
using namespace installed;

namespace {

struct ManualPage {
    const char* program;
    fs::path executable;  // run with --help
};

void PrintTo(const ManualPage& page, std::ostream* out)
{
    *out << page.program;
}

const ManualPage pages[] = {
    {"quenvale", buildDir / "packaging/quenvale"},  // the launcher
    {"quenvale-check", buildDir / "quenvale-check"},
    {"quenvale-render", buildDir / "quenvale-render"},
};

fs::path pageFile(const ManualPage& page)
{
    return buildDir / "packaging/man" / (std::string(page.program) + ".1.gz");
}

// The options a text names: "--name" and "-x", standing on their own (after
// a blank, a bracket, a bar or a comma), never "--" alone.
std::set<std::string> optionsNamed(const std::string& text)
{
    static const TextPattern option(R"((^|[[:space:][(|,])(--?[A-Za-z][A-Za-z0-9-]*))");
    const std::vector<std::string> named = option.groupOfEveryMatch(text, 2);
    return {named.begin(), named.end()};
}

// The page's OPTIONS section as man shows it, without hyphenation or
// justification so that every word stays whole.
std::string optionsSection(const std::string& rendered)
{
    std::istringstream lines(rendered);
    std::string section;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        const bool heading = !line.empty() && line[0] != ' ';
        if (heading)
            inside = line == "OPTIONS";
        else if (inside)
            section += line + "\n";
    }
    return section;
}

class ManualPages : public testing::TestWithParam<ManualPage> {};

TEST_P(ManualPages, RenderWithoutWarnings)
{
    const ManualPage& page = GetParam();
    ASSERT_TRUE(fs::is_regular_file(pageFile(page))) << pageFile(page);
    // As lintian reads a page: man's and groff's warnings on standard error.
    const Outcome shown = runShell("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                                   quoted(pageFile(page)) + " 2>&1 >/dev/null");
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_EQ(shown.output, "") << page.program << "(1) draws warnings:\n" << shown.output;
}

TEST_P(ManualPages, DescribeEveryOptionOfHelp)
{
    const ManualPage& page = GetParam();
    const Outcome help = runShell(quoted(page.executable) + " --help");
    ASSERT_EQ(help.status, 0) << help.output;
    const std::set<std::string> helpOptions = optionsNamed(help.output);
    ASSERT_TRUE(helpOptions.count("--help")) << "no options read from:\n" << help.output;

    const Outcome rendered = runShell("LC_ALL=C.UTF-8 MANWIDTH=200 man --nh --nj -l " + quoted(pageFile(page)));
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    const std::string section = optionsSection(rendered.output);
    ASSERT_NE(section, "") << page.program << "(1) has no OPTIONS section:\n" << rendered.output;
    const std::set<std::string> described = optionsNamed(section);
    for (const std::string& option : helpOptions)
        EXPECT_TRUE(described.count(option)) << page.program << " --help names " << option
                                             << ", its manual page's OPTIONS do not:\n" << section;
}

INSTANTIATE_TEST_SUITE_P(Installed, ManualPages, testing::ValuesIn(pages),
                         [](const testing::TestParamInfo<ManualPage>& info) {
                             std::string name = info.param.program;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The launcher answers --help and --version itself, wherever they stand,
// without starting the player (there is none beside the build's launcher,
// and no display).
TEST(Launcher, AnswersHelpAndVersionWithoutThePlayer)
{
    const std::string launcher = "env -u DISPLAY -u WAYLAND_DISPLAY " + quoted(buildDir / "packaging/quenvale");
    const Outcome version = runShell(launcher + " --version");
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(version.output, "quenvale " + std::string(QUENVALE_VERSION) + "\n");

    for (const char* arguments : {" --help", " --unknown --help"}) {
        SCOPED_TRACE(arguments);
        const Outcome help = runShell(launcher + arguments);
        EXPECT_EQ(help.status, 0) << help.output;
        EXPECT_EQ(help.output.rfind("Usage: quenvale ", 0), 0u) << help.output;
    }
}

} // namespace
