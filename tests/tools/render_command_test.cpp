// SPDX-License-Identifier: GPL-3.0-or-later
// The quenvale-render program itself: exit statuses and one-line errors for
// bad input with nothing left behind, Ctrl-C and SIGTERM removing the partial
// file, the progress bar only on a terminal, and what --quiet leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "catalogue/catalogue.h"
#include "render_fixture.h"
#include "render_process.h"

namespace {
namespace fs = std::filesystem;
using namespace render_fixture;

using render_process::Finished;
using render_process::runRender;

// Adapts a plain callback to the full form: the RunSteps passed below selects render_process's own
// overload, so this does not call itself. Calls with two arguments do not come here, since `stop`
// has no default.
Finished runRender(const fs::path& folder, const std::vector<std::string>& arguments,
                   const std::function<void(pid_t)>& stop)
{
    render_process::RunSteps steps;
    steps.whileRunning = stop;
    return runRender(folder, arguments, steps);
}

// Lists folders as well as files, as paths relative to `folder`, so two snapshots can be compared
// whole. Only names are recorded: a file whose content changed looks the same here.
std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no set order; without sorting, two listings of the same folder could
    // compare unequal.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts newline characters, so a last line left unterminated is not counted: "a\nb" gives 1.
long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// An installation with two catalogue entries: 'Tone' (index 0), which renders, and 'Lost' (index
// 1), which is listed but has no description file. Tests that need another catalogue write over
// this one.
class RenderCommand : public RenderTest {
protected:
    // Also called again from within a test to restore the installation, so it must work on a
    // folder that is already filled.
    void SetUp() override
    {
        install.write("sounds/tone.wav", toneWav(441.0, 2.0));
        writeAmbiences({{"Tone", "sounds/tone.wav:true:0:false:true\n"},
                        {"Lost", "sounds/tone.wav:true:0:false:true\n"}});
        // writeAmbiences numbers description files by position, so this one belongs to 'Lost':
        // looking the name up succeeds and reading its description then fails.
        fs::remove(install.path() / "data/ambience1.txt");
    }
};

// Each bad command line must fail before anything is created, which the folder listing taken after
// the setup proves; the statuses tell a wrong request (renderBadUsage) from an installation that
// fails (renderFailed).
TEST_F(RenderCommand, BadInputExitsTwoWithOneLineAndLeavesNothing)
{
    // Both obstacles must exist before the listing below is taken, or they would count as files
    // left behind.
    install.write("taken.wav", "already here");
    fs::create_directory(install.path() / "folder.wav");
    struct Case {
        std::vector<std::string> arguments;
        // Null where the end of the line is the system's own reason, which can differ with the
        // user running the test; only the start is compared then.
        const char* error;  // the line, after "quenvale-render: "
    };
    const std::string root = install.path().string();
    // The three unknown ambiences cover a name not there, a name differing only in case, and the
    // first index past the end: with two entries, 0 and 1 are valid and 2 is not.
    const Case cases[] = {
        {{"--loud", "Tone", "out.wav"}, "unknown option '--loud' (see --help)"},
        {{"--seconds", "soon", "Tone", "out.wav"}, "--seconds: 'soon' is not a number of seconds"},
        {{"--master", "200", "Tone", "out.wav"}, "--master: 200 is out of range (0..100)"},
        {{"--rate", "96000", "Tone", "out.wav"}, "--rate: 96000 is out of range (44100 or 48000)"},
        {{"Tone"}, "missing OUTPUT after AMBIENCE 'Tone' (see --help)"},
        {{"Rain", "out.wav"}, "no ambience 'Rain' in data/descriptor.lst (2 ambiences: give a display name exactly, or an index from 0)"},
        {{"tone", "out.wav"}, "no ambience 'tone' in data/descriptor.lst (2 ambiences: give a display name exactly, or an index from 0)"},
        {{"2", "out.wav"}, "no ambience '2' in data/descriptor.lst (2 ambiences: give a display name exactly, or an index from 0)"},
        {{"Tone", "out.mp3"}, "cannot tell the format of 'out.mp3' from its extension (.wav, .flac or .ogg)"},
        {{"Tone", "out"}, "cannot tell the format of 'out' from its extension (.wav, .flac or .ogg)"},
        {{"Tone", "taken.wav"}, "'taken.wav' exists (--force overwrites it)"},
        {{"--force", "Tone", "folder.wav"}, "'folder.wav' is a folder"},
        {{"Tone", "no/such/folder/out.wav"}, "cannot write in the folder of 'no/such/folder/out.wav': No such file or directory"},
        {{"Tone", "/proc/out.wav"}, nullptr},  // a folder no one can write in, root included
    };
    const std::vector<std::string> before = folderEntries(install.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Finished finished = runRender(install.path(), c.arguments);
        EXPECT_EQ(finished.status, renderBadUsage);
        EXPECT_EQ(lineCount(finished.err), 1) << finished.err;
        // The exact comparison includes the newline; rfind(text, 0) in the other branch can match
        // at position 0 only, so it asks whether the message starts with the text.
        if (c.error)
            EXPECT_EQ(finished.err, std::string("quenvale-render: ") + c.error + "\n");
        else
            EXPECT_EQ(finished.err.rfind("quenvale-render: cannot write in the folder of '/proc/out.wav': ", 0), 0u)
                << finished.err;
        EXPECT_TRUE(finished.out.empty());
        EXPECT_EQ(folderEntries(install.path()), before) << "a file was left behind";
    }
    // The listings compare names only, so the refused overwrite is checked by content as well.
    EXPECT_EQ(readBack(install.path() / "taken.wav"), "already here");

    // No catalogue: a folder that is not an installation.
    TempDir empty;
    const Finished outside = runRender(empty.path(), {"Tone", "out.wav"});
    EXPECT_EQ(outside.status, renderBadUsage);
    EXPECT_EQ(outside.err, "quenvale-render: no catalogue: cannot read 'data/descriptor.lst' (No such file or "
                           "directory); run it in an installation folder\n");
    EXPECT_TRUE(folderEntries(empty.path()).empty());

    // A description file that cannot be read is a failure of the installation.
    const Finished lost = runRender(install.path(), {"Lost", "out.wav"});
    EXPECT_EQ(lost.status, renderFailed);
    EXPECT_EQ(lost.err, "quenvale-render: cannot read the description of 'Lost', 'data/ambience1.txt' (No such "
                        "file or directory)\n");
    // `before` still holds: neither the failed render nor the runs before it added or removed an
    // entry.
    EXPECT_EQ(folderEntries(install.path()), before);
}

TEST_F(RenderCommand, WritesTheFileAndSaysSoUnlessQuiet)
{
    // Help is an answer and not an error: it goes to standard output, leaves standard error empty
    // and exits with the status of a successful render.
    const Finished help = runRender(install.path(), {"--help"});
    EXPECT_EQ(help.status, renderWritten);
    EXPECT_EQ(help.out.rfind("Usage: quenvale-render [options] AMBIENCE OUTPUT\n", 0), 0u);
    EXPECT_TRUE(help.err.empty());

    const Finished written = runRender(install.path(), {"--seconds", "2", "--seed", "77", "Tone", "out.wav"});
    EXPECT_EQ(written.status, renderWritten) << written.err;
    EXPECT_TRUE(written.out.empty());
    EXPECT_EQ(lineCount(written.err), 2) << written.err;
    // The comparison stops at "in " because the time taken follows, and that differs from run to
    // run.
    EXPECT_EQ(written.err.rfind("quenvale-render: seed 77\nquenvale-render: wrote 'out.wav': 2 s of 'Tone' as WAV "
                                "at 44100 Hz, seed 77, in ", 0),
              0u)
        << written.err;
    // 2 s at 44100 Hz is 88200 frames.
    EXPECT_EQ(readHeard(install.path() / "out.wav").frames(), 2 * toneRate);

    // --force replaces; --quiet with a seed given says nothing at all.
    const Finished quiet = runRender(install.path(), {"--quiet", "--force", "--seconds", "1", "--seed", "77", "Tone", "out.wav"});
    EXPECT_EQ(quiet.status, renderWritten);
    EXPECT_EQ(quiet.err, "");
    // Half the length of the earlier render, so a file that was not replaced, or only partly
    // overwritten, would show.
    EXPECT_EQ(readHeard(install.path() / "out.wav").frames(), toneRate);

    // A seed drawn from the clock is printed even with --quiet: it is the
    // only way to hear the same render again. Given back, it gives the same file.
    const Finished drawn = runRender(install.path(), {"--quiet", "--seconds", "1", "Tone", "drawn.wav"});
    EXPECT_EQ(drawn.status, renderWritten);
    // An assertion that stops the test, because the seed is cut out of this line by position
    // below.
    ASSERT_EQ(drawn.err.rfind("quenvale-render: seed ", 0), 0u) << drawn.err;
    EXPECT_EQ(lineCount(drawn.err), 1);
    // The prefix "quenvale-render: seed " is 22 characters, and the length leaves out those and
    // the final newline. For "quenvale-render: seed 77\n", 25 characters, that is 25 - 23 = 2:
    // "77".
    const std::string seed = drawn.err.substr(22, drawn.err.size() - 23);
    const Finished again = runRender(install.path(), {"--quiet", "--seconds", "1", "--seed", seed, "Tone", "again.wav"});
    EXPECT_EQ(again.status, renderWritten);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole sound files.
    EXPECT_TRUE(readBack(install.path() / "drawn.wav") == readBack(install.path() / "again.wav"));
}

// Waits until the render has written a megabyte, so that a partial file
// exists (with or without a name), then sends `signal`.
std::function<void(pid_t)> signalOnceWriting(int signal, bool& wrote)
{
    // `wrote` is captured by reference and read by the caller after the run, so it must outlive
    // the returned function and start out false: if it is already true, the loop is skipped and
    // the signal goes out at once.
    return [signal, &wrote](pid_t pid) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && !wrote) {
            wrote = render_process::bytesWritten(pid) > 1000000;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Sent even when the 30 seconds ran out, so a render that never writes is still ended and
        // the caller's check on `wrote` reports it.
        kill(pid, signal);
    };
}

// Whether a folder takes files of no name (ext4, tmpfs, btrfs, xfs do).
bool takesUnnamedFiles(const fs::path& folder)
{
    // O_TMPFILE creates an inode with no directory entry, so the probe leaves nothing to delete:
    // closing the descriptor frees it. Any failure to open counts as a no.
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

TEST_F(RenderCommand, EverySignalThatEndsTheRenderLeavesNothing)
{
    // Ctrl-C, kill, the terminal closing, Ctrl-\, a reader gone, and the
    // ones scripts send.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}) {
        SCOPED_TRACE(strsignal(signal));
        // A fresh folder outside the installation for each signal, so that "nothing left" is
        // simply an empty listing.
        TempDir folder;
        const fs::path destination = folder.path() / "long.wav";
        bool wrote = false;
        // A week of sound: far longer than the test waits.
        const Finished finished =
            runRender(install.path(), {"--seconds", "604800", "--seed", "1", "Tone", destination.string()},
                      signalOnceWriting(signal, wrote));
        EXPECT_TRUE(wrote) << "the render never wrote a megabyte";
        // The shell's convention for a process ended by a signal: SIGINT is 2, so 130.
        EXPECT_EQ(finished.status, 128 + signal);
        // The message shows that the render handled the signal itself; a process simply killed by
        // it would have the same number but could not have said this.
        EXPECT_EQ(finished.err, "quenvale-render: seed 1\nquenvale-render: interrupted; '" + destination.string() +
                                    "' not written\n");
        EXPECT_TRUE(folderEntries(folder.path()).empty()) << "the partial file was left";
    }
}

// SIGKILL cannot be caught, so no cleanup code runs. Nothing remains only if the partial file has
// no name until it is complete, and with --force the old file must stay untouched until then.
TEST_F(RenderCommand, KilledItLeavesNothingWhereTheFileSystemAllows)
{
    TempDir folder;
    if (!takesUnnamedFiles(folder.path()))
        GTEST_SKIP() << "the temporary folder's file system has no files of no name";
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "a new file");
        const fs::path destination = folder.path() / "long.flac";
        bool wrote = false;
        std::vector<std::string> arguments = {"--seconds", "604800", "--seed", "1", "Tone", destination.string()};
        if (force) {
            // The temporary stream closes at the end of this statement, so the old content is on
            // file before the render starts.
            std::ofstream(destination) << "the old one";
            arguments.insert(arguments.begin(), "--force");
        }
        const Finished finished = runRender(install.path(), arguments, signalOnceWriting(SIGKILL, wrote));
        EXPECT_TRUE(wrote);
        // 128 + 9 = 137.
        EXPECT_EQ(finished.status, 128 + SIGKILL);
        EXPECT_EQ(folderEntries(folder.path()), force ? std::vector<std::string>{"long.flac"} : std::vector<std::string>{});
        if (force) {
            EXPECT_EQ(readBack(destination), "the old one");
        }
        // Removing a file that is not there is no error, so this serves both rounds.
        fs::remove(destination);
    }
}

TEST_F(RenderCommand, AnswersASignalWhileASoundIsBeingOpened)
{
    // A sound that is a FIFO no one writes: opening it may wait forever, and
    // a signal must end the render all the same, at once.
    mkfifo((install.path() / "sounds/waiting.wav").c_str(), 0600);
    install.write("data/waiting.txt", "sounds/tone.wav:true:0:false:true\nsounds/waiting.wav:true:0:false:true\n");
    // Replaces the fixture's catalogue, so 'Waiting' is the only ambience. Its first sound is a
    // good one, so the load has begun properly by the time it meets the FIFO.
    install.write("data/descriptor.lst", "Waiting:waiting.txt\n");
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir folder;
        const fs::path destination = folder.path() / "out.wav";
        render_process::RunSteps steps;
        std::chrono::steady_clock::time_point sent;
        // signalOnceWriting does not fit here: a load stuck on the FIFO writes nothing, and it
        // would wait out its 30 seconds.
        steps.whileRunning = [&](pid_t pid) {
            // Well into the load, or past it where FIFOs are refused.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            sent = std::chrono::steady_clock::now();
            kill(pid, signal);
        };
        // Bounds the run, so a render that ignores the signal fails the test and does not stall
        // it.
        steps.deadline = std::chrono::seconds(30);
        const Finished finished =
            runRender(install.path(), {"--seconds", "604800", "--seed", "1", "Waiting", destination.string()}, steps);
        const auto answered = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(finished.status, 128 + signal) << finished.err;
        EXPECT_LT(answered, std::chrono::seconds(10)) << "only a hang takes this long";
        // Searched for and not compared whole, since other lines may come before it, such as one
        // about the sound.
        EXPECT_NE(finished.err.find("quenvale-render: interrupted; '" + destination.string() + "' not written\n"),
                  std::string::npos)
            << finished.err;
        EXPECT_TRUE(folderEntries(folder.path()).empty());
    }
}

// A new descriptor takes the lowest free number. With standard error closed, the output file could
// become descriptor 2, and each message would then be written into the sound.
TEST_F(RenderCommand, ClosedStandardStreamsKeepMessagesOutOfTheFile)
{
    struct Case {
        const char* what;
        std::vector<int> closed;
    };
    const Case cases[] = {{"standard error closed", {2}}, {"all three closed", {0, 1, 2}}, {"input closed", {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const fs::path destination = folder.path() / "out.wav";
        render_process::RunSteps steps;
        steps.beforeStart = [&c] {
            for (int fd : c.closed)
                close(fd);
        };
        // A sound that cannot be loaded: the render has a line to say.
        const Finished finished = runRender(install.path(),
                                            {"--seconds", "2", "--seed", "1", "Tone", destination.string()}, steps);
        EXPECT_EQ(finished.status, renderWritten) << finished.err;
        const std::string bytes = readBack(destination);
        EXPECT_EQ(bytes.find("quenvale-render"), std::string::npos) << "a message went into the sound file";
        // The 44-byte header, then 2 s of 2 channels of 2 bytes at 44100 Hz: 44 + 352800 = 352844.
        // A message mixed into the file would change the size.
        EXPECT_EQ(bytes.size(), 44u + 2u * 2u * 2u * toneRate);
        EXPECT_EQ(readHeard(destination).frames(), 2 * toneRate);
    }
}

TEST_F(RenderCommand, AFullDiskIsAFailureNeverATruncatedFile)
{
    // The size the file reaches, then the same render with the file size
    // limited to just under it, and to far under it: the render fails, says
    // so, and leaves nothing; with room to spare it is whole.
    for (const char* extension : {"wav", "flac", "ogg"}) {
        SCOPED_TRACE(extension);
        TempDir folder;
        const fs::path destination = folder.path() / (std::string("out.") + extension);
        // Renders with the same seed each time, so the size measured without a limit holds for the
        // later runs. An empty limit leaves the process's own in place.
        auto renderWithin = [&](std::optional<rlim_t> limit) {
            render_process::RunSteps steps;
            if (limit)
                steps.beforeStart = [limit] {
                    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default;
                    // only if the signal is ignored or handled does the write fail with EFBIG. The
                    // render must get that far to exit with renderFailed and a message.
                    const rlimit cap{*limit, *limit};
                    setrlimit(RLIMIT_FSIZE, &cap);
                };
            return runRender(install.path(), {"--seconds", "20", "--seed", "5", "--quiet", "Tone", destination.string()},
                             steps);
        };
        ASSERT_EQ(renderWithin(std::nullopt).status, renderWritten);
        const auto size = static_cast<rlim_t>(fs::file_size(destination));
        // Without --force an existing destination is refused as bad usage, and the limited runs
        // would never reach the disk.
        fs::remove(destination);

        // The limits just under the size make the failure come with the last bytes, the small ones
        // early on. rlim_t is unsigned, so the full file must be larger than 40000 bytes:
        // otherwise size - 40000 wraps to a huge limit and that render succeeds.
        for (const rlim_t limit : {size - 1, size - 300, size - 5000, size - 40000, size / 2, rlim_t{4096}}) {
            SCOPED_TRACE("file size limit " + std::to_string(limit) + " of " + std::to_string(size));
            const Finished full = renderWithin(limit);
            EXPECT_EQ(full.status, renderFailed) << full.err;
            // With --quiet and a seed given, the error is the only line there is.
            EXPECT_EQ(lineCount(full.err), 1) << full.err;
            EXPECT_NE(full.err.find("'" + destination.string() + "'"), std::string::npos) << full.err;
            EXPECT_TRUE(folderEntries(folder.path()).empty()) << "a truncated file was left";
        }

        const Finished fits = renderWithin(size + 4096);
        EXPECT_EQ(fits.status, renderWritten) << fits.err;
        EXPECT_EQ(readHeard(destination).frames(), 20 * toneRate);
    }
}

TEST_F(RenderCommand, InstallationFilesThatAreNoFilesAreRefusedAtOnce)
{
    struct Case {
        const char* what;
        // Spoils one file of an installation that has just been restored.
        std::function<void(const TempDir&)> make;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"a catalogue that is a FIFO",
         [](const TempDir& d) {
             fs::remove(d.path() / "data/descriptor.lst");
             // Opening a FIFO for reading waits until someone opens it for writing, and no one
             // does here.
             mkfifo((d.path() / "data/descriptor.lst").c_str(), 0600);
         },
         renderBadUsage, "no catalogue: cannot read 'data/descriptor.lst' (not a regular file)"},
        {"a catalogue that is endless",
         [](const TempDir& d) {
             fs::remove(d.path() / "data/descriptor.lst");
             // /dev/zero has neither an end nor a newline, so reading even one line from it would
             // never finish.
             fs::create_symlink("/dev/zero", d.path() / "data/descriptor.lst");
         },
         renderBadUsage, "no catalogue: cannot read 'data/descriptor.lst' (not a regular file)"},
        {"a description that is endless",
         [](const TempDir& d) {
             fs::remove(d.path() / "data/ambience0.txt");
             fs::create_symlink("/dev/zero", d.path() / "data/ambience0.txt");
         },
         renderFailed, "cannot read the description of 'Tone', 'data/ambience0.txt' (not a regular file)"},
        {"a description of a sparse gigabyte",
         [](const TempDir& d) { fs::resize_file(d.path() / "data/ambience0.txt", std::uintmax_t{1} << 30); },
         renderFailed, "cannot read the description of 'Tone', 'data/ambience0.txt' (larger than 16 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        // The last case may have left a FIFO or a link to /dev/zero under these names. Writing to
        // them would wait for a reader or go into the device, so they are removed before SetUp
        // writes ordinary files.
        for (const char* file : {"data/descriptor.lst", "data/ambience0.txt"})
            fs::remove(install.path() / file);
        RenderCommand::SetUp();
        c.make(install);
        render_process::RunSteps steps;
        steps.deadline = std::chrono::seconds(30);
        const Finished finished =
            runRender(install.path(), {"--seconds", "1", "Tone", (folder.path() / "out.wav").string()}, steps);
        EXPECT_EQ(finished.status, c.status) << finished.err;
        EXPECT_NE(finished.err.find("quenvale-render: " + c.says), std::string::npos) << finished.err;
        EXPECT_TRUE(folderEntries(folder.path()).empty());
    }
}

TEST_F(RenderCommand, NamesAreShownSafeForTheTerminal)
{
    // A catalogue saved with a byte-order mark, a name that would hide
    // everything after it on a terminal, and one too long to be offered.
    const std::string hiding = "Tone\x1b[8m";
    install.write("data/descriptor.lst", "\xEF\xBB\xBF" + std::string(2000, 'n') + ":ambience0.txt\n" + hiding +
                                             ":hidden.txt\nTone:ambience0.txt\n");
    install.write("data/hidden.txt", "sounds/\x1b]0;owned\x07.wav:true:0:false:true\n");
    TempDir folder;
    const Finished byName =
        runRender(install.path(), {"--seconds", "1", "--seed", "3", hiding, (folder.path() / "a.wav").string()});
    // The ambience's only sound cannot be loaded, yet the render succeeds: a missing sound is
    // reported and does not end the run.
    EXPECT_EQ(byName.status, renderWritten) << byName.err;
    EXPECT_EQ(byName.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
    // The count is 2000 and not 2003: the three bytes of the byte-order mark are not part of the
    // name.
    EXPECT_NE(byName.err.find("data/descriptor.lst:1: a display name of 2000 bytes, longer than 1024: the ambience "
                              "is left out\n"),
              std::string::npos)
        << byName.err;
    // The doubled backslashes stand for the visible text \x1b, four ordinary characters in place
    // of the escape byte.
    EXPECT_NE(byName.err.find("cannot load sound 'sounds/\\x1b]0;owned\\x07.wav'"), std::string::npos) << byName.err;
    EXPECT_NE(byName.err.find("of 'Tone\\x1b[8m' as WAV"), std::string::npos) << byName.err;

    // The names left are counted from 0, the one left out not among them.
    const Finished byIndex =
        runRender(install.path(), {"--seconds", "1", "--seed", "3", "1", (folder.path() / "b.wav").string()});
    EXPECT_EQ(byIndex.status, renderWritten) << byIndex.err;
    EXPECT_NE(byIndex.err.find("of 'Tone' as WAV"), std::string::npos) << byIndex.err;
}

TEST_F(RenderCommand, AmbiencesPastTheMostOfferedAreSaidAndCannotBeChosen)
{
    // As many as the player offers, then one more: the last of the offered
    // renders, the one past them is refused, and both runs say why.
    std::string catalogue;
    // `<=` makes one entry more than the limit: 'Tone 0' to 'Tone 10000'.
    for (std::size_t i = 0; i <= mostAmbiences; ++i)
        catalogue += "Tone " + std::to_string(i) + ":ambience0.txt\n";
    install.write("data/descriptor.lst", catalogue);
    const std::string said = "quenvale-render: data/descriptor.lst:10001: more than 10000 ambiences: the 1 from here on "
                             "are left out\n";
    TempDir folder;
    const Finished last =
        runRender(install.path(), {"--seconds", "1", "--seed", "3", "Tone 9999", (folder.path() / "a.wav").string()});
    EXPECT_EQ(last.status, renderWritten) << last.err;
    EXPECT_NE(last.err.find(said), std::string::npos) << last.err;

    const Finished past =
        runRender(install.path(), {"--seconds", "1", "--seed", "3", "Tone 10000", (folder.path() / "b.wav").string()});
    EXPECT_EQ(past.status, renderBadUsage) << past.err;
    EXPECT_NE(past.err.find(said), std::string::npos) << past.err;
    EXPECT_NE(past.err.find("no ambience 'Tone 10000' in data/descriptor.lst (10000 ambiences"), std::string::npos)
        << past.err;
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"a.wav"});
}

TEST_F(RenderCommand, ProgressBarOnlyOnATerminal)
{
    // Standard error on a pipe: the two lines and nothing else.
    const Finished piped = runRender(install.path(), {"--seconds", "300", "--seed", "1", "Tone", "piped.wav"});
    EXPECT_EQ(piped.status, renderWritten);
    EXPECT_EQ(lineCount(piped.err), 2);
    EXPECT_EQ(piped.err.find('\r'), std::string::npos);

    // On a terminal: the bar redrawn in place, then the same two lines.
    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error; the parent reads
    // what it shows through `terminal`.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The output path is relative, so the child must be in the installation folder first.
        // _exit ends it without running the test program's exit handlers or flushing buffers
        // copied from the parent.
        if (chdir(install.path().c_str()) != 0)
            _exit(127);
        execl(QUENVALE_RENDER, QUENVALE_RENDER, "--seconds", "300", "--seed", "1", "Tone", "shown.wav",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    ssize_t n;
    // Read to the end before waitpid: a terminal's buffer is small, and a child blocked on a full
    // one would never exit.
    while ((n = read(terminal, buffer, sizeof buffer)) > 0)  // EIO once the program has ended
        shown.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    EXPECT_EQ(render_process::exitStatus(waitStatus), renderWritten) << shown;
    EXPECT_NE(shown.find("\rloading sound 1 of 1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r[##############################] 100%  "), std::string::npos) << shown;
    EXPECT_NE(shown.find("x real time  0:00 left"), std::string::npos) << shown;
    EXPECT_NE(shown.find("quenvale-render: wrote 'shown.wav'"), std::string::npos) << shown;
    // Same seed and length, so showing the progress must not change a byte of the sound.
    EXPECT_TRUE(readBack(install.path() / "piped.wav") == readBack(install.path() / "shown.wav"));
}

} // namespace
