// quenvale-render: an ambience session rendered into a sound file.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/installation_folder.h"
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
