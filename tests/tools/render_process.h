// SPDX-License-Identifier: GPL-3.0-or-later
// The quenvale-render program run as a person runs it: in a folder, with
// arguments, its two output streams read to their ends, something done to it
// while it runs (a signal), and a deadline after which a render that hangs is
// killed, so that a hang fails the test instead of stopping it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace render_process {

struct Finished {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline int exitStatus(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// What to do around one run.
struct RunSteps {
    // In the child, just before the program starts (a resource limit,
    // closing standard streams).
    std::function<void()> beforeStart;
    // In the test, once the program runs (to signal it).
    std::function<void(pid_t)> whileRunning;
    // Killed (SIGKILL) when still running this long after it started.
    std::chrono::seconds deadline{120};
};

// The program started in `folder` with `arguments`; the result is read at its end.
inline Finished runRender(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                          const RunSteps& steps = {})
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
        if (steps.beforeStart)
            steps.beforeStart();
        std::vector<char*> argv{const_cast<char*>(QUENVALE_RENDER)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUENVALE_RENDER, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    const auto killAt = std::chrono::steady_clock::now() + steps.deadline;
    if (steps.whileRunning)
        steps.whileRunning(pid);

    Finished finished;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&finished.out, &finished.err};
    int open = 2;
    bool killed = false;
    while (open > 0) {
        if (!killed && std::chrono::steady_clock::now() > killAt) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (poll(fds, 2, 200) <= 0)
            continue;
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
    int waitStatus = 0;
    if (!killed) {
        // The streams are closed; wait for the end, still within the deadline.
        while (waitpid(pid, &waitStatus, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > killAt) {
                kill(pid, SIGKILL);
                waitpid(pid, &waitStatus, 0);
                break;
            }
            usleep(10000);
        }
    } else {
        waitpid(pid, &waitStatus, 0);
    }
    finished.status = exitStatus(waitStatus);
    return finished;
}

// How many bytes the process has written so far (its "wchar"): the render's
// progress even when its file has no name to look at.
inline long long bytesWritten(pid_t pid)
{
    FILE* io = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
    if (!io)
        return -1;
    char line[256];
    long long written = -1;
    while (std::fgets(line, sizeof line, io))
        if (std::sscanf(line, "wchar: %lld", &written) == 1)
            break;
    std::fclose(io);
    return written;
}

} // namespace render_process
