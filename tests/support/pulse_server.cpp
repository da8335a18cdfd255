// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pulse_server.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The program's file as PATH finds it; empty when it does not.
std::string onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string file = folder + "/" + program;
        if (!folder.empty() && access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

// This process's environment without the session bus and the display: a
// daemon that reaches the session bus (itself, or through X11's autolaunch)
// takes a name there that the daemon of a test running alongside then
// cannot have, and refuses to start.
std::vector<std::string> offTheSessionBus()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (text.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0)
            variables.push_back(text);
    }
    variables.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    return variables;
}

// Starts `argv` in `environment` with its output appended to `logFile`; 0
// when it cannot. The child dies with the test: a test killed for taking too
// long leaves no daemon behind, which would otherwise never exit.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::filesystem::path& logFile)
{
    // Everything the child needs is made before the fork: between fork and
    // exec, in a process with other threads, only plain system calls are safe.
    const std::string program = onPath(argv.at(0));
    if (program.empty())
        return 0;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> variables;
    for (const std::string& variable : environment)
        variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    const std::string log = logFile.string();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0)
        _exit(127);
    execve(program.c_str(), args.data(), variables.data());
    _exit(127);
}

bool hasExited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Asks `pid` to end with `signal`, waits for it, and kills it when it takes
// longer than `grace`.
void end(pid_t pid, int signal, std::chrono::milliseconds grace)
{
    if (pid <= 0)
        return;
    ::kill(pid, signal);
    const auto deadline = Clock::now() + grace;
    while (!hasExited(pid)) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// Waits until `ready` holds; false when the process `pid` ends first (it is
// then reaped and `pid` cleared) or the deadline passes.
bool runsUntil(pid_t& pid, const std::function<bool()>& ready, Clock::time_point deadline)
{
    while (pid > 0 && !ready()) {
        if (hasExited(pid))
            pid = 0;
        else if (Clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    }
    return pid > 0;
}

bool acceptsConnections(const std::filesystem::path& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::uintmax_t fileSize(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

std::string PulseServer::missingPrograms()
{
    std::string missing;
    for (const char* program : {"pulseaudio", "parecord"}) {
        if (onPath(program).empty())
            missing += (missing.empty() ? "" : " ") + std::string(program);
    }
    return missing;
}

PulseServer::PulseServer(std::filesystem::path dir) : dir(std::move(dir))
{
    const std::filesystem::path runtime = this->dir / "runtime";
    std::filesystem::create_directories(runtime);
    // The daemon wants its runtime directory private, as the login's is.
    chmod(runtime.c_str(), 0700);
    std::filesystem::create_directories(this->dir / "config");
    const std::filesystem::path clientConfig = this->dir / "client.conf";
    std::ofstream(clientConfig) << "autospawn = no\n";

    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (this->dir / "config").c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", clientConfig.c_str(), 1);
    // Whatever the session says of another server does not count here.
    for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_CONFIG_PATH",
                             "PULSE_COOKIE", "PULSE_SINK"})
        unsetenv(name);
}

PulseServer::~PulseServer()
{
    kill();
}

bool PulseServer::start(std::chrono::seconds timeout)
{
    kill();
    const auto deadline = Clock::now() + timeout;
    // The daemon as a test may start it as any user, root included: no
    // system mode, no daemonising, no idle exit, no pid file, and only the
    // modules loaded here.
    daemon = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                    "--use-pid-file=no", "--load=module-null-sink sink_name=nullsink",
                    "--load=module-native-protocol-unix", "--load=module-always-sink"},
                   offTheSessionBus(), dir / "daemon.log");
    const std::filesystem::path socketPath = dir / "runtime" / "pulse" / "native";
    if (!runsUntil(daemon, [&] { return acceptsConnections(socketPath); }, deadline))
        return false;

    recording = dir / ("recording-" + std::to_string(++started) + ".raw");
    recorder = spawn({"parecord", "--device=nullsink.monitor", "--raw", "--format=s16le",
                      "--rate=" + std::to_string(rate), "--channels=2", "--latency-msec=20", recording.string()},
                     offTheSessionBus(), dir / "recorder.log");
    // The null sink plays silence when nothing else plays: the recording
    // grows from the moment the recorder is connected.
    return runsUntil(recorder, [&] { return fileSize(recording) > 0; }, deadline);
}

void PulseServer::kill()
{
    if (daemon > 0) {
        // SIGKILL ends a stopped process too.
        ::kill(daemon, SIGKILL);
        waitpid(daemon, nullptr, 0);
        daemon = 0;
    }
    stopRecorder();
}

void PulseServer::stopRecorder()
{
    // Without its server the recorder ends by itself; otherwise it is asked to.
    end(recorder, SIGTERM, 10s);
    recorder = 0;
}

void PulseServer::freeze()
{
    if (daemon > 0)
        ::kill(daemon, SIGSTOP);
}

void PulseServer::thaw()
{
    if (daemon > 0)
        ::kill(daemon, SIGCONT);
}

std::size_t PulseServer::recordedFrames() const
{
    return recording.empty() ? 0 : static_cast<std::size_t>(fileSize(recording) / 4);
}

double PulseServer::level(std::size_t from, std::size_t to) const
{
    if (recording.empty() || to <= from)
        return 0.0;
    std::ifstream in(recording, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from * 4));
    std::vector<std::int16_t> samples(2 * (to - from));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    const std::size_t read = static_cast<std::size_t>(in.gcount()) / 2;
    if (read == 0)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < read; ++i) {
        const double sample = samples[i] / 32768.0;
        sum += sample * sample;
    }
    return std::sqrt(sum / static_cast<double>(read));
}

double PulseServer::recentLevel(std::chrono::milliseconds span) const
{
    const std::size_t frames = recordedFrames();
    const std::size_t wanted = static_cast<std::size_t>(span.count()) * rate / 1000;
    return level(frames > wanted ? frames - wanted : 0, frames);
}

std::string PulseServer::log() const
{
    return "daemon:\n" + readBack(dir / "daemon.log") + "recorder:\n" + readBack(dir / "recorder.log");
}

bool tickUntil(const std::function<void()>& tick, const std::function<bool()>& condition,
               std::chrono::steady_clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        tick();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}
