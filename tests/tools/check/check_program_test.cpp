// SPDX-License-Identifier: GPL-3.0-or-later
// The quenvale-check program as a user runs it: its exit status, its lines,
// its JSON (read back with nlohmann::json and compared with the in-process
// findings), and its answers to bad usage.
#include "check/installation_check.h"
#include "check/report_output.h"

#include "support/installation_fixture.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// `status` starts at -1, a value no program exits with, so a run whose shell did not end normally
// matches none of the statuses the tests expect.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary, so that escapes, tabs and bytes that are not UTF-8 reach the comparisons
// unchanged. A file that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program from `folder` with `arguments` (already quoted for the shell).
ProgramRun run(const std::string& arguments, const fs::path& folder = fs::current_path())
{
    TempDir outputs;
    const fs::path out = outputs.path() / "out";
    const fs::path err = outputs.path() / "err";
    // The paths stand in single quotes, so blanks in them survive the shell. `arguments` goes in
    // as it is: empty means no argument at all. With `&&` a failed cd keeps the program from
    // running in the wrong folder.
    const std::string command = "cd '" + folder.string() + "' && '" QUENVALE_CHECK "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    ProgramRun result;
    // system() returns the shell's wait status, and WEXITSTATUS has a meaning only when WIFEXITED
    // holds. The shell passes on the exit status of the last command it ran: the program's, or
    // that of cd if it failed.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readText(out);
    result.err = readText(err);
    return result;
}

// Splits at LF and drops it; an empty line in the middle counts, a final LF adds no line after it.
// "a\n\nb\n" gives a, an empty string and b.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// A small installation of one ambience; `sounds` are its sound lines.
void writeInstallation(const TempDir& dir, const std::string& catalogue, const std::string& sounds)
{
    // Can be called again on the same folder to replace the description, as a test does to go from
    // an error to a warning. The sounds are read only if `catalogue` names one.txt. The tone is
    // one mono second at 22050 Hz.
    writeWindowPictures(dir);
    dir.write("sounds/tone.ogg", fixture::oggVorbisTones(1, 22050, 22050));
    dir.write("data/descriptor.lst", catalogue);
    dir.write("data/one.txt", sounds);
}

} // namespace

TEST(CheckProgram, TheDemoInstallationPassesWithNoFinding)
{
    const ProgramRun r = run("'" QUENVALE_DEMO_DIR "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The severity is looked for between colons, as a finding prints it, so the words in the
    // closing count of errors and warnings do not match.
    for (const std::string& line : lines(r.out)) {
        EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
        EXPECT_EQ(line.find(": warning: "), std::string::npos) << line;
    }
    ASSERT_FALSE(lines(r.out).empty());
    EXPECT_NE(lines(r.out).back().find(": 0 errors, 0 warnings"), std::string::npos) << r.out;
}

TEST(CheckProgram, PrintsFindingsByAmbienceWithSummariesAndExitsByErrors)
{
    TempDir dir;
    writeInstallation(dir, "One:one.txt\n",
                      "sounds/tone.ogg:true:0:false:false\nsounds/gone.ogg:true:0:false:false\n");
    const ProgramRun withError = run("", dir.path()); // the working directory by default
    EXPECT_EQ(withError.status, 1) << withError.err;
    EXPECT_EQ(withError.err, "");
    const std::vector<std::string> expected = {
        "== One (data/one.txt)",
        "data/one.txt:2: error: sound sounds/gone.ogg is missing: its voice stays silent",
    };
    const std::vector<std::string> got = lines(withError.out);
    // Four lines: the ambience's heading, its one finding, its size line and the total. The size
    // line is compared only at its start, because the decoding time differs from run to run; 22050
    // x 2 = 44100 bytes are about 0.04 MiB, printed as 0.0.
    ASSERT_EQ(got.size(), 4u) << withError.out;
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1], expected[1]);
    // A mono second of 16-bit samples.
    EXPECT_EQ(got[2].rfind("   2 sounds, 0.0 MiB decoded in ", 0), 0u) << got[2];
    EXPECT_EQ(got[3], "1 ambience, 2 sounds: 1 error, 0 warnings");

    // A warning alone does not fail the check.
    writeInstallation(dir, "One:one.txt\n", "sounds/tone.ogg:true:0:false:falsy\n");
    const ProgramRun withWarning = run("'" + dir.path().string() + "'");
    EXPECT_EQ(withWarning.status, 0) << withWarning.out;
    EXPECT_NE(withWarning.out.find("data/one.txt:1: warning: looping \"falsy\" is neither true nor false"),
              std::string::npos)
        << withWarning.out;
}

TEST(CheckProgram, TextOutputIsSafeForATerminalAndBounded)
{
    TempDir dir;
    // A display name that would hide every line after it, a sound named to
    // retitle the terminal, and more faulty lines than are listed.
    writeInstallation(dir, "Hide\x1b[8m:one.txt\n",
                      "sounds/\x1b]0;owned\x07.ogg:true:0:false:true\n" + std::string(5000, '\n'));
    const ProgramRun r = run("'" + dir.path().string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    const std::vector<std::string> got = lines(r.out);
    ASSERT_GE(got.size(), 3u) << r.out;
    EXPECT_EQ(got[0], "== Hide\\x1b[8m (data/one.txt)");
    EXPECT_EQ(got[1], "data/one.txt:1: error: sound sounds/\\x1b]0;owned\\x07.ogg is missing: its voice stays silent");
    // With 1000 warnings listed: a heading, those warnings, two errors, the note on what was left
    // out, the size line and the total make 1006 lines.
    EXPECT_LE(got.size(), mostListedFindings + 6) << "every one of 5000 findings listed";
    EXPECT_NE(r.out.find("   ... and 0 errors, 4000 warnings more, not listed\n"), std::string::npos) << got[got.size() - 3];
    // The 5000 warnings are the empty lines, one each. The two errors are the missing sound and,
    // with 5001 sound lines, more of them than the device has voices.
    EXPECT_EQ(got.back(), "1 ambience, 5001 sounds: 2 errors, 5000 warnings");

    // The JSON holds the same names, escaped as JSON escapes them.
    const ProgramRun json = run("--json '" + dir.path().string() + "'");
    nlohmann::json doc;
    ASSERT_NO_THROW(doc = nlohmann::json::parse(json.out)) << json.out.substr(0, 2000);
    EXPECT_EQ(doc["ambiences"][0]["name"], "Hide\x1b[8m");
    EXPECT_EQ(doc["ambiences"][0]["unlistedWarnings"], 4000);
    EXPECT_EQ(doc["ambiences"][0]["unlistedErrors"], 0);
    EXPECT_EQ(doc["warnings"], 5000);
}

TEST(CheckProgram, JsonHoldsWhatTheCheckFound)
{
    TempDir dir;
    // A display name that is not UTF-8 (Latin-1 "é") and one with a quote,
    // a backslash and a tab, which JSON must escape.
    writeInstallation(dir, "Caf\xe9:one.txt\nSay \"hi\"\\\tthere:two.txt\n",
                      "sounds/tone.ogg:true:1:false:false\nsounds/gone.ogg:true:0:false:false\n");
    // A fault of the installation and not of an ambience, so that the top-level list has an entry,
    // one without a line number.
    fs::remove(dir.path() / "images/stopbutton.jpg");

    const ProgramRun r = run("--json '" + dir.path().string() + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    nlohmann::json doc;
    ASSERT_NO_THROW(doc = nlohmann::json::parse(r.out)) << r.out;

    const InstallationReport report = checkInstallation(dir.path());
    auto sameFindings = [](const nlohmann::json& got, const std::vector<Finding>& want) {
        ASSERT_EQ(got.size(), want.size()) << got.dump(2);
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i]["path"], want[i].path);
            if (want[i].line == 0)
                EXPECT_TRUE(got[i]["line"].is_null());
            else
                EXPECT_EQ(got[i]["line"], want[i].line);
            EXPECT_EQ(got[i]["severity"], want[i].severity == Severity::Error ? "error" : "warning");
            EXPECT_EQ(got[i]["message"], want[i].message);
        }
    };
    sameFindings(doc["findings"], report.findings);
    ASSERT_EQ(doc["ambiences"].size(), 2u);
    EXPECT_EQ(doc["ambiences"][0]["name"], "Caf\xc3\xa9"); // as the window shows it
    EXPECT_EQ(doc["ambiences"][1]["name"], "Say \"hi\"\\\tthere");
    for (std::size_t i = 0; i < 2; ++i) {
        const nlohmann::json& a = doc["ambiences"][i];
        EXPECT_EQ(a["catalogueLine"], report.ambiences[i].catalogueLine);
        EXPECT_EQ(a["description"], report.ambiences[i].descriptionPath);
        EXPECT_EQ(a["sounds"], report.ambiences[i].soundCount);
        EXPECT_EQ(a["decodedBytes"], report.ambiences[i].decodedBytes);
        EXPECT_TRUE(a["decodeSeconds"].is_number());
        sameFindings(a["findings"], report.ambiences[i].findings);
    }
    EXPECT_EQ(doc["ambienceCount"], 2);
    EXPECT_EQ(doc["soundCount"], report.soundCount());
    EXPECT_EQ(doc["errors"], report.count(Severity::Error));
    EXPECT_EQ(doc["warnings"], report.count(Severity::Warning));
    EXPECT_GE(report.count(Severity::Error), 3u); // the button, two.txt missing, gone.ogg
}

TEST(CheckProgram, JsonStringsAreEscapedAndUtf8)
{
    const struct {
        std::string bytes;
        std::string text; // as JSON gives it back
    } cases[] = {
        {"plain", "plain"},
        {"quote \" and backslash \\", "quote \" and backslash \\"},
        {std::string("controls \x01\n\r\t\x7f end"), std::string("controls \x01\n\r\t\x7f end")},
        {"caf\xc3\xa9 (UTF-8 stays)", "caf\xc3\xa9 (UTF-8 stays)"},
        {"caf\xe9 (Latin-1 becomes UTF-8)", "caf\xc3\xa9 (Latin-1 becomes UTF-8)"},
        {"\xc0\xaf overlong", "\xc3\x80\xc2\xaf overlong"},
        {"cut \xe2\x82", "cut \xc3\xa2\xc2\x82"},
    };
    // jsonString returns the quotes too, so its result is parsed as a whole document. Bytes that
    // are not valid UTF-8 come back as Latin-1 characters: the overlong 0xc0 0xaf as U+00C0
    // U+00AF, the cut-off 0xe2 0x82 as U+00E2 U+0082.
    for (const auto& c : cases) {
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(jsonString(c.bytes))) << jsonString(c.bytes);
        EXPECT_EQ(parsed.get<std::string>(), c.text) << jsonString(c.bytes);
    }
}

TEST(CheckProgram, BadUsageExitsTwoWithOneLine)
{
    TempDir dir;
    const std::string folder = "'" + dir.path().string() + "'";
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"--verbose", "unknown option '--verbose'"},
        {folder + " " + folder, "one installation folder at a time"},
        {"'" + (dir.path() / "nowhere").string() + "'", "is not a folder"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.arguments);
        // Status 2 keeps bad usage apart from 1, an installation with errors, and the complaint
        // goes to standard error alone.
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("quenvale-check: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }

    const ProgramRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: quenvale-check [--json] [DIR]", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    // An empty folder is an installation without a catalogue: a finding.
    const ProgramRun empty = run(folder);
    // The folder exists, so this is a result and not bad usage: the missing catalogue is an error,
    // hence 1 and not 2.
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.out.find("data/descriptor.lst: error: is missing"), std::string::npos) << empty.out;
}
