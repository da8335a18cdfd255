// SPDX-License-Identifier: GPL-3.0-or-later
// quenvale-render: an ambience session rendered into a sound file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/installation_folder.h"
#include "interruption.h"
#include "render_session.h"

namespace {
volatile std::sig_atomic_t interruption = 0;

// Standard input, output and error open (on /dev/null where they were
// closed) before anything else is: else the first file opened would take a
// closed one's number, and the render's messages would go into the sound file.
bool standardStreamsOpen()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd)
            return false;  // nothing sensible can be done, nor said
    }
    return true;
}
}

int main(int argc, char** argv)
{
    if (!standardStreamsOpen())
        return 1;
    endRenderOnSignals(&interruption);

    // The render mixes on a loopback device and plays nothing: no sound
    // server or card needs to be probed when OpenAL starts.
    setenv("ALSOFT_DRIVERS", "null", 1);

    RenderEnvironment environment;
    // The installation the player's launcher would start in: the working
    // directory when it holds data/ (paths then read as the player reads
    // them), else the person's own or the installed one.
    const std::filesystem::path folder = installationFolder();
    std::error_code error;
    if (!std::filesystem::equivalent(folder, std::filesystem::current_path(), error))
        environment.installFolder = folder;
    environment.messages = stderr;
    environment.showProgress = isatty(STDERR_FILENO) == 1;
    environment.interruption = &interruption;
    return runRenderCommand(std::vector<std::string>(argv + 1, argv + argc), environment);
}
