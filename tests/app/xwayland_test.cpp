// The player on a Wayland desktop: a real compositor (weston, headless, with
// XWayland) and the built player started in its session. The window must be
// an X11 window on XWayland, since a Wayland compositor does not let a client
// place its own window and the strip drag moves the window itself; a
// GDK_BACKEND that the person set still decides; with no X server at all the
// player runs as a Wayland client rather than not at all.
//
// What each process is connected to is read from the kernel's socket table
// (ss): the peer of each of the player's sockets is the compositor's Wayland
// socket or XWayland's X11 socket.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/e2e/x_session.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

const std::string title = "Quenvale 1.01";

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string commandOutput(const std::string& command)
{
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, got);
    ::pclose(pipe);
    return text;
}

// The inodes of the sockets that process `pid` holds open.
std::set<std::string> socketsOf(pid_t pid)
{
    std::set<std::string> inodes;
    std::error_code failed;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", failed)) {
        const std::string target = fs::read_symlink(fd.path(), failed).string();
        if (!failed && target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// Whether process `pid` holds a connection to the listening socket at
// `address` (a path; an abstract socket of the same name counts too).
bool connectedTo(pid_t pid, const std::string& address)
{
    const std::set<std::string> mine = socketsOf(pid);
    std::istringstream lines(commandOutput("ss -xn 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        // u_str ESTAB 0 0 <local address> <local inode> <peer address> <peer inode>
        std::istringstream fields(line);
        std::string netid, state, receive, send, local, localInode, peer, peerInode;
        if (!(fields >> netid >> state >> receive >> send >> local >> localInode >> peer >> peerInode))
            continue;
        if ((local == address || local == "@" + address) && mine.count(peerInode))
            return true;
    }
    return false;
}

// A headless weston with XWayland, in a runtime folder of its own.
class Weston {
public:
    Weston()
    {
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        process = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/weston", "--backend=headless-backend.so", "--xwayland",
                                     "--socket=" + socket, "--idle-time=0", "--no-config"},
            dir.path(), dir.path() / "weston.log",
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime.string()});
        eventually([&] { return !display().empty() || !process->running(); }, 30s);
    }
    ~Weston()
    {
        if (process)
            process->stop();
    }

    // XWayland's display name, ":N", once weston has said it.
    std::string display() const
    {
        const std::string text = log();
        const std::string said = "xserver listening on display ";
        const auto at = text.find(said);
        if (at == std::string::npos)
            return {};
        const auto end = text.find_first_of("\r\n", at);
        return text.substr(at + said.size(), end - at - said.size());
    }
    std::string log() const { return readText(dir.path() / "weston.log"); }
    const fs::path& runtimeDir() const { return runtime; }
    fs::path socketPath() const { return runtime / socket; }
    std::string waylandDisplay() const { return socket; }
    // XWayland's socket: X11 listens both on the file and on its abstract twin.
    std::string x11Socket() const { return "/tmp/.X11-unix/X" + display().substr(1); }

private:
    TempDir dir;
    fs::path runtime = dir.path() / "runtime";
    std::string socket = "quenvale-test-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> process;
};

class OnWayland : public testing::Test {
protected:
    TempDir home;
    std::unique_ptr<Weston> weston;
    std::unique_ptr<ChildProcess> player;

    void SetUp() override
    {
        weston = std::make_unique<Weston>();
        ASSERT_FALSE(weston->display().empty()) << "weston started no XWayland:\n" << weston->log();
        // The session's own GDK_BACKEND, if the test environment has one, is
        // not the person's choice that the cases make.
        ::unsetenv("GDK_BACKEND");
    }

    void TearDown() override
    {
        player.reset();
        weston.reset();
    }

    // Starts the player as a Wayland session does: WAYLAND_DISPLAY, and
    // DISPLAY for XWayland unless `withX` is false.
    void startPlayer(std::vector<std::string> environment, bool withX = true)
    {
        environment.push_back("HOME=" + home.path().string());
        environment.push_back("XDG_RUNTIME_DIR=" + weston->runtimeDir().string());
        environment.push_back("WAYLAND_DISPLAY=" + weston->waylandDisplay());
        environment.push_back(withX ? "DISPLAY=" + weston->display() : "DISPLAY=");
        home.write("data/descriptor.lst", "Rain:rain.txt\n");
        home.write("data/rain.txt", "// no sounds\n");
        player = std::make_unique<ChildProcess>(std::vector<std::string>{QUENVALE_PLAYER}, home.path(),
                                                home.path() / "player.log", environment);
    }

    std::string log() const { return readText(home.path() / "player.log"); }

    // The player's X11 window on XWayland, once it is there.
    XID x11Window()
    {
        ::setenv("DISPLAY", weston->display().c_str(), 1);
        XSession xwayland;
        return xwayland.waitForWindow(player->pid(), title, 60s);
    }
};

TEST_F(OnWayland, WindowIsAnX11WindowOnXWayland)
{
    struct Case {
        const char* what;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"GDK_BACKEND unset", {}},
        {"GDK_BACKEND=x11 set by the person", {"GDK_BACKEND=x11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startPlayer(c.environment));
        const XID window = x11Window();
        ASSERT_NE(window, 0u) << "no X11 window on XWayland; the player said:\n" << log();
        EXPECT_TRUE(connectedTo(player->pid(), weston->x11Socket()));
        ::setenv("DISPLAY", weston->display().c_str(), 1);
        XSession xwayland;
        const auto windowClass = xwayland.windowClass(window);
        ASSERT_TRUE(windowClass);
        EXPECT_EQ(windowClass->name, "Quenvale");
        EXPECT_EQ(xwayland.size(window), (Point{402, 302}));
        EXPECT_TRUE(player->running());
        player.reset();
    }
}

// Not an X11 client: the player runs on the compositor's Wayland socket.
TEST_F(OnWayland, NativeWaylandWhenThePersonAsksOrThereIsNoXServer)
{
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        bool withX;
    };
    const Case cases[] = {
        {"GDK_BACKEND=wayland set by the person", {"GDK_BACKEND=wayland"}, true},
        {"no DISPLAY: falls back to Wayland", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startPlayer(c.environment, c.withX));
        EXPECT_TRUE(eventually([&] { return connectedTo(player->pid(), weston->socketPath().string()); }, 60s))
            << "not connected to the Wayland socket; the player said:\n" << log();
        EXPECT_FALSE(connectedTo(player->pid(), weston->x11Socket()));
        EXPECT_TRUE(player->running()) << log();
        player.reset();
    }
}

} // namespace
