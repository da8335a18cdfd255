// The quenvale-render program itself: exit statuses and one-line errors for
// bad input with nothing left behind, Ctrl-C and SIGTERM removing the partial
// file, the progress bar only on a terminal, and what --quiet leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "render_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace render_fixture;

struct Finished {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

int exitStatus(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Reads both pipes to their ends.
void drain(int outFd, int errFd, Finished& finished)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&finished.out, &finished.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, 60000) <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// The program started in `folder` with `arguments`; `stop` is called with its
// process id once it runs (to signal it), and the result is read at its end.
Finished runRender(const fs::path& folder, const std::vector<std::string>& arguments,
                   const std::function<void(pid_t)>& stop = {})
{
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(QUENVALE_RENDER)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUENVALE_RENDER, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (stop)
        stop(pid);
    Finished finished;
    drain(out[0], err[0], finished);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    finished.status = exitStatus(waitStatus);
    return finished;
}

std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class RenderCommand : public RenderTest {
protected:
    void SetUp() override
    {
        install.write("sounds/tone.wav", toneWav(441.0, 2.0));
        writeAmbiences({{"Tone", "sounds/tone.wav:true:0:false:true\n"},
                        {"Lost", "sounds/tone.wav:true:0:false:true\n"}});
        fs::remove(install.path() / "data/ambience1.txt");
    }
};

TEST_F(RenderCommand, BadInputExitsTwoWithOneLineAndLeavesNothing)
{
    install.write("taken.wav", "already here");
    fs::create_directory(install.path() / "folder.wav");
    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // the line, after "quenvale-render: "
    };
    const std::string root = install.path().string();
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
        if (c.error)
            EXPECT_EQ(finished.err, std::string("quenvale-render: ") + c.error + "\n");
        else
            EXPECT_EQ(finished.err.rfind("quenvale-render: cannot write in the folder of '/proc/out.wav': ", 0), 0u)
                << finished.err;
        EXPECT_TRUE(finished.out.empty());
        EXPECT_EQ(folderEntries(install.path()), before) << "a file was left behind";
    }
    EXPECT_EQ(fileBytes(install.path() / "taken.wav"), "already here");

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
    EXPECT_EQ(folderEntries(install.path()), before);
}

TEST_F(RenderCommand, WritesTheFileAndSaysSoUnlessQuiet)
{
    const Finished help = runRender(install.path(), {"--help"});
    EXPECT_EQ(help.status, renderWritten);
    EXPECT_EQ(help.out.rfind("Usage: quenvale-render [options] AMBIENCE OUTPUT\n", 0), 0u);
    EXPECT_TRUE(help.err.empty());

    const Finished written = runRender(install.path(), {"--seconds", "2", "--seed", "77", "Tone", "out.wav"});
    EXPECT_EQ(written.status, renderWritten) << written.err;
    EXPECT_TRUE(written.out.empty());
    EXPECT_EQ(lineCount(written.err), 2) << written.err;
    EXPECT_EQ(written.err.rfind("quenvale-render: seed 77\nquenvale-render: wrote 'out.wav': 2 s of 'Tone' as WAV "
                                "at 44100 Hz, seed 77, in ", 0),
              0u)
        << written.err;
    EXPECT_EQ(readHeard(install.path() / "out.wav").frames(), 2 * toneRate);

    // --force replaces; --quiet with a seed given says nothing at all.
    const Finished quiet = runRender(install.path(), {"--quiet", "--force", "--seconds", "1", "--seed", "77", "Tone", "out.wav"});
    EXPECT_EQ(quiet.status, renderWritten);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(readHeard(install.path() / "out.wav").frames(), toneRate);

    // A seed drawn from the clock is printed even with --quiet: it is the
    // only way to hear the same render again. Given back, it gives the same file.
    const Finished drawn = runRender(install.path(), {"--quiet", "--seconds", "1", "Tone", "drawn.wav"});
    EXPECT_EQ(drawn.status, renderWritten);
    ASSERT_EQ(drawn.err.rfind("quenvale-render: seed ", 0), 0u) << drawn.err;
    EXPECT_EQ(lineCount(drawn.err), 1);
    const std::string seed = drawn.err.substr(22, drawn.err.size() - 23);
    const Finished again = runRender(install.path(), {"--quiet", "--seconds", "1", "--seed", seed, "Tone", "again.wav"});
    EXPECT_EQ(again.status, renderWritten);
    EXPECT_TRUE(fileBytes(install.path() / "drawn.wav") == fileBytes(install.path() / "again.wav"));
}

TEST_F(RenderCommand, InterruptedRenderRemovesItsPartialFile)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir folder;
        const fs::path destination = folder.path() / "long.wav";
        bool sawPartialFile = false;
        // A week of sound: far longer than the test waits.
        const Finished finished = runRender(
            install.path(), {"--seconds", "604800", "--seed", "1", "Tone", destination.string()}, [&](pid_t pid) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (std::chrono::steady_clock::now() < end && !sawPartialFile) {
                    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
                        sawPartialFile = sawPartialFile || entry.file_size() > 1000000;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                kill(pid, signal);
            });
        EXPECT_TRUE(sawPartialFile) << "the render never wrote a megabyte";
        EXPECT_EQ(finished.status, 128 + signal);
        EXPECT_EQ(finished.err, "quenvale-render: seed 1\nquenvale-render: interrupted; '" + destination.string() +
                                    "' not written\n");
        EXPECT_TRUE(folderEntries(folder.path()).empty()) << "the partial file was left";
    }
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
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(install.path().c_str()) != 0)
            _exit(127);
        execl(QUENVALE_RENDER, QUENVALE_RENDER, "--seconds", "300", "--seed", "1", "Tone", "shown.wav",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    ssize_t n;
    while ((n = read(terminal, buffer, sizeof buffer)) > 0)  // EIO once the program has ended
        shown.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    EXPECT_EQ(exitStatus(waitStatus), renderWritten) << shown;
    EXPECT_NE(shown.find("\rloading sound 1 of 1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r[##############################] 100%  "), std::string::npos) << shown;
    EXPECT_NE(shown.find("x real time  0:00 left"), std::string::npos) << shown;
    EXPECT_NE(shown.find("quenvale-render: wrote 'shown.wav'"), std::string::npos) << shown;
    EXPECT_TRUE(fileBytes(install.path() / "piped.wav") == fileBytes(install.path() / "shown.wav"));
}

} // namespace
