// quenvale-render: an ambience session rendered into a sound file.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "render_session.h"

namespace {
volatile std::sig_atomic_t interruption = 0;

// The render loop sees the flag, removes its partial file and exits.
extern "C" void requestStop(int signal) { interruption = signal; }
}

int main(int argc, char** argv)
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // The render mixes on a loopback device and plays nothing: no sound
    // server or card needs to be probed when OpenAL starts.
    setenv("ALSOFT_DRIVERS", "null", 1);

    RenderEnvironment environment;
    // The installation folder, read as the player reads it: the working
    // directory. Looking for an installed copy elsewhere goes here.
    environment.installFolder = std::filesystem::path();
    environment.messages = stderr;
    environment.showProgress = isatty(STDERR_FILENO) == 1;
    environment.interruption = &interruption;
    return runRenderCommand(std::vector<std::string>(argv + 1, argv + argc), environment);
}
