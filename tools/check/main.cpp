// SPDX-License-Identifier: GPL-3.0-or-later
// quenvale-check: reads an installation as the player would and reports what
// the player would play wrongly or not at all.
#include "catalogue/installation_folder.h"
#include "catalogue/shown_text.h"
#include "check/installation_check.h"
#include "check/report_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The command-line front end: main() turns the arguments into a folder and an output form, passes
// the folder to checkInstallation() and writes the finished report to standard output in one
// piece. The progress bar and the messages about bad usage or a failed run go to standard error,
// so a redirected report stays free of them. The folder is settled before any checking starts, and
// the exit status is taken from the report's errors.
const char* const usage =
    "Usage: quenvale-check [--json] [DIR]\n"
    "\n"
    "Checks the Quenvale installation in DIR (default: the working directory when\n"
    "it holds data/, else the installation the player would start in)\n"
    "with the player's own readers: the catalogue data/descriptor.lst, every\n"
    "description file, sound and picture. Prints one finding a line,\n"
    "  path:line: severity: message\n"
    "with the path relative to DIR, grouped by ambience, each group closed by\n"
    "its sounds, decoded size and decoding time, and a last line of counts.\n"
    "\n"
    "  error    the player would play it wrongly or not at all\n"
    "  warning  the player accepts it, but it is probably not what was meant\n"
    "\n"
    "Options:\n"
    "  --json   print the same as one JSON document\n"
    "  --help   print this help and exit\n"
    "\n"
    "Exit status: 0 no error, 1 errors (or the check could not run), 2 bad usage.\n"
    "Voices are counted on OpenAL Soft's null backend (no sound card needed)\n"
    "unless ALSOFT_DRIVERS names another.\n";

// Returns the exit status so that main() can write `return badUsage(...)`.
int badUsage(const std::string& message)
{
    std::fprintf(stderr, "quenvale-check: %s (try --help)\n", message.c_str());
    return 2;
}

// A one-line bar on standard error, redrawn in place; only on a terminal.
void showProgress(std::size_t done, std::size_t total)
{
    std::fprintf(stderr, "\rquenvale-check: reading files %zu of %zu", done, total);
    // After the last file the bar is erased, so that the report does not start behind its remains.
    if (done == total)
        std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv)
{
    bool json = false;
    // Set by `--`: after it, `-x` or `--json` is taken as a folder name.
    bool onlyOperands = false;
    std::string folder;
    bool folderGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!onlyOperands && argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (!onlyOperands && argument == "--json") {
            json = true;
        } else if (!onlyOperands && argument == "--") {
            onlyOperands = true;
        } else if (!onlyOperands && argument.size() > 1 && argument[0] == '-') {
            // A lone `-` has size 1 and passes this test, so it is taken as the folder.
            return badUsage("unknown option '" + terminalText(shortened(argument)) + "'");
        } else if (folderGiven) {
            return badUsage("one installation folder at a time");
        } else {
            folder = argument;
            folderGiven = true;
        }
    }
    // Without DIR, the installation the player's launcher would start in.
    if (!folderGiven)
        folder = installationFolder().string();
    // With an error code, a path that cannot be examined gives false instead of an exception,
    // which nothing would catch out here.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return badUsage("'" + terminalText(folder) + "' is not a folder");

    // The device only tells how many voices the player gets; nothing is
    // played, so no sound card is needed unless the person names a backend.
    setenv("ALSOFT_DRIVERS", "null", 0);
    CheckSettings settings;
    // Standard error is what is tested: `quenvale-check > file` still shows the bar, `2> file`
    // gets no escape codes.
    if (isatty(STDERR_FILENO))
        settings.progress = showProgress;
    try {
        const InstallationReport report = checkInstallation(folder, settings);
        const std::string text = json ? reportJson(report) : reportText(report);
        std::fwrite(text.data(), 1, text.size(), stdout);
        // The output is buffered, so a full disk may show only at this flush; ferror() also
        // remembers a failure of the earlier write.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "quenvale-check: cannot write the report: %s\n", std::strerror(errno));
            return 1;
        }
        // Warnings alone leave the status at 0.
        return report.count(Severity::Error) > 0 ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenvale-check: %s\n", e.what());
        return 1;
    }
}
