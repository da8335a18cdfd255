// SPDX-License-Identifier: GPL-3.0-or-later
// The player on a Wayland desktop: a real compositor (weston, with XWayland)
// and the built player started in its session. The window must be an X11
// window on XWayland; a GDK_BACKEND that the person set still decides; with no
// X server at all the player runs as a Wayland client rather than not at all.
// There the compositor places every window and ignores the player's own
// moves, so a drag of the strip must be handed to it, and move the window all
// the same.
//
// What each process is connected to is read from the kernel's socket table
// (ss): the peer of each of the player's sockets is the compositor's Wayland
// socket or XWayland's X11 socket. The drags run on a weston whose output is
// a window on the test's own X display (its x11 backend), where xdotool moves
// weston's pointer: a headless weston has no pointer to drive.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/e2e/drag_cases.h"
#include "ui/e2e/x_session.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

const std::string title = "Quenvale 1.01";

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

const char* const westonProgram = "/usr/bin/weston";
const char* const xwaylandProgram = "/usr/bin/Xwayland";

// A weston with XWayland, in a runtime folder of its own; `backend` chooses
// where its output goes (headless by default).
class Weston {
public:
    explicit Weston(const std::vector<std::string>& backend = {"--backend=headless-backend.so"})
    {
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<std::string> argv{westonProgram, "--xwayland", "--socket=" + socket, "--idle-time=0",
                                      "--no-config"};
        argv.insert(argv.end(), backend.begin(), backend.end());
        process = std::make_unique<ChildProcess>(argv, dir.path(), dir.path() / "weston.log",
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
    std::string log() const { return readBack(dir.path() / "weston.log"); }
    // The window on the outer X display that shows weston's output (x11
    // backend), once weston has said it; 0 before.
    XID outputWindow() const
    {
        const std::string text = log();
        const std::string said = ", window id ";
        const auto at = text.find(said);
        return at == std::string::npos ? 0 : std::stoul(text.substr(at + said.size()));
    }
    // How many moves X11 clients have asked weston's window manager for
    // (_NET_WM_MOVERESIZE, direction 8), as its xwm-wm-x11 log shows them.
    int moveRequests() const
    {
        std::istringstream lines(log());
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("(_NET_WM_MOVERESIZE ");
            int x = 0, y = 0, direction = -1;
            if (at != std::string::npos &&
                std::sscanf(line.c_str() + at, "(_NET_WM_MOVERESIZE %d %d %d", &x, &y, &direction) == 3 &&
                direction == 8)
                ++count;
        }
        return count;
    }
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
        for (const char* program : {westonProgram, xwaylandProgram})
            if (::access(program, X_OK) != 0)
                GTEST_SKIP() << program << " is not installed (Debian's weston and xwayland)";
        weston = std::make_unique<Weston>(westonBackend());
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

    virtual std::vector<std::string> westonBackend() const { return {"--backend=headless-backend.so"}; }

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

    std::string log() const { return readBack(home.path() / "player.log"); }

    // The player's X11 window on XWayland, once it is there.
    XID x11Window()
    {
        XSession xwayland(weston->display());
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
        XSession xwayland(weston->display());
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

// ---------------------------------------------------------------------------
// Dragging the window by its strip on weston's desktop: weston's output is a
// window on the test display, and the pointer there is weston's pointer.

class OnWestonDesktop : public OnWayland {
protected:
    const Point outputSize{800, 600};
    Point outputOrigin;  // weston's output on the test display
    XID window = 0;      // the player's window on XWayland
    Pointer pointer;

    std::vector<std::string> westonBackend() const override
    {
        // The window manager's log shows the moves that clients ask it for.
        return {"--backend=x11-backend.so", "--width=" + std::to_string(outputSize.x),
                "--height=" + std::to_string(outputSize.y), "--logger-scopes=log,xwm-wm-x11"};
    }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display to show weston's output on";
        ASSERT_NO_FATAL_FAILURE(OnWayland::SetUp());
        if (IsSkipped())
            return;
        ASSERT_TRUE(eventually([&] { return weston->outputWindow() != 0; })) << weston->log();
        XSession outer;
        ASSERT_TRUE(eventually([&] { return outer.viewable(weston->outputWindow()); }));
        outputOrigin = outer.origin(weston->outputWindow());
        // weston's x11 backend follows the pointer by its moves from where it
        // last saw it come in: it must see the pointer enter its window.
        const Point outside = outputOrigin + outputSize + Point{8, 8};
        ASSERT_TRUE(outside.x < outer.screenSize().x && outside.y < outer.screenSize().y)
            << "the test display is too small for weston's output";
        ASSERT_TRUE(pointer.moveTo(outside));

        ASSERT_NO_FATAL_FAILURE(startPlayer({}));
        window = x11Window();
        ASSERT_NE(window, 0u) << "no X11 window on XWayland; the player said:\n" << log();
        ASSERT_TRUE(eventually([&] { return shownInPlace(); })) << "weston shows the window elsewhere";
        // Somewhere in the middle of the output, wherever weston placed it.
        ASSERT_NO_FATAL_FAILURE(dragWindow({200, 15}, {Point{250, 150} - origin()}));
    }

    // Where the window is on weston's output, as XWayland reports it.
    Point origin()
    {
        XSession xwayland(weston->display());
        return xwayland.origin(window);
    }
    Point onTestDisplay(Point output) const { return outputOrigin + output; }

    // Whether weston shows the window where XWayland says it is (weston
    // places a new window only once it shows): at each point of a grid over
    // the window, corners included, its output shows the window's own pixel.
    bool shownInPlace()
    {
        const auto steps = [](int last, int stride) {
            std::vector<int> at;
            for (int i = 0; i < last; i += stride)
                at.push_back(i);
            at.push_back(last);
            return at;
        };
        XSession xwayland(weston->display()), outer;
        const Point at = origin();
        const Point last = xwayland.size(window) - Point{1, 1};
        for (int y : steps(last.y, 30))
            for (int x : steps(last.x, 40))
                if (!near(outer.pixel(onTestDisplay(at + Point{x, y})), xwayland.pixel(window, {x, y})))
                    return false;
        return true;
    }

    void expectWindowAt(Point expected)
    {
        EXPECT_TRUE(eventually([&] { return origin() == expected; }))
            << "window at " << describe(origin()) << ", expected at " << describe(expected);
    }

    // A left drag from `start` (client) through `travels` (each from the
    // press point): once weston has taken the drag, the window follows each
    // step by exactly the pointer's travel.
    void dragWindow(Point start, const std::vector<Point>& travels)
    {
        const Point before = origin();
        const Point press = onTestDisplay(before + start);
        const int requests = weston->moveRequests();
        ASSERT_TRUE(pointer.moveTo(press));
        ASSERT_TRUE(pointer.press(1));
        ASSERT_TRUE(eventually([&] { return weston->moveRequests() == requests + 1; }))
            << "the player asked weston for no move";
        for (Point travel : travels) {
            SCOPED_TRACE("travel " + describe(travel));
            ASSERT_TRUE(pointer.moveTo(press + travel));
            expectWindowAt(before + travel);
        }
        ASSERT_TRUE(pointer.release(1));
    }
};

TEST_F(OnWestonDesktop, AnyPressInTheStripMovesTheWindowByThePointersTravel)
{
    std::vector<StripDrag> cases = stripDrags;
    // Beside the close and minimise spots, which keep their presses.
    cases.push_back({{370, 6}, {{-30, 20}}});
    cases.push_back({{390, 6}, {{25, -15}}});
    for (const StripDrag& c : cases) {
        SCOPED_TRACE("press at " + describe(c.start));
        ASSERT_NO_FATAL_FAILURE(dragWindow(c.start, c.travels));
        EXPECT_TRUE(player->running());
    }
}

TEST_F(OnWestonDesktop, OtherPressesLeaveTheWindowWhereItIs)
{
    for (const OtherPress& c : otherPresses) {
        SCOPED_TRACE(c.what);
        // The right press opens the window's menu, which takes the pointer;
        // the plain X server's test shows it opening and closing.
        if (c.opensMenu)
            continue;
        const Point before = origin();
        const int requests = weston->moveRequests();
        ASSERT_TRUE(pointer.moveTo(onTestDisplay(before + c.start)));
        ASSERT_TRUE(pointer.press(c.button));
        ASSERT_TRUE(pointer.moveTo(onTestDisplay(before + c.start + otherPressTravel)));
        ASSERT_TRUE(pointer.release(c.button));
        // A strip drag after it moves the window from where it was before,
        // and is the only move the player asked for.
        ASSERT_NO_FATAL_FAILURE(dragWindow({120, 12}, {sentinelTravel}));
        EXPECT_EQ(origin(), before + sentinelTravel);
        EXPECT_EQ(weston->moveRequests(), requests + 1);
    }
}

// The spots lie in the strip, yet a click on one is the window's own.
TEST_F(OnWestonDesktop, ClickOnCloseStillCloses)
{
    const Point before = origin();
    ASSERT_TRUE(pointer.click(onTestDisplay(before + Point{386, 6})));
    const std::optional<int> status = player->waitForExit();
    ASSERT_TRUE(status) << "the player is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(weston->moveRequests(), 1) << "only the drag into place";
}

} // namespace
