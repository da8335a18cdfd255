// SPDX-License-Identifier: GPL-3.0-or-later
// What the end-to-end tests need from the X server and from other programs:
// child processes (the player, a window manager) that are always killed at the
// end, pointer input through xdotool, and a look at windows and pixels
// through Xlib. Every wait polls a condition until a deadline; none sleeps a
// fixed time and then looks.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

typedef struct _XDisplay Display;
typedef unsigned long XID;

namespace e2e {

using namespace std::chrono_literals;

// Polls `condition` until it holds or `timeout` passes; returns whether it held.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s);

struct Point {
    int x = 0, y = 0;
    friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(Point a, Point b) { return !(a == b); }
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};
std::string describe(Point p);
inline void PrintTo(Point p, std::ostream* out) { *out << describe(p); }

struct Colour {
    int r = 0, g = 0, b = 0;
};
// Every channel within `tolerance` of the other's.
bool near(Colour a, Colour b, int tolerance = 12);
std::string describe(Colour c);

// A program started in `workingDir` with its standard output and error going
// to `logFile`. Killed (SIGKILL) and reaped when the object goes, unless it
// has already been reaped.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workingDir,
                 const std::filesystem::path& logFile,
                 const std::vector<std::string>& extraEnvironment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return child; }
    // Whether the process is still running (reaps it if it has ended).
    bool running();
    // The raw wait status once the process has ended, or nothing if it is
    // still running after `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 15s);
    // Asks the process to end (SIGTERM) and reaps it.
    void stop();

private:
    pid_t child = -1;
    std::optional<int> status;
};

// Runs `xdotool <arguments>`; false if it failed.
bool xdotool(const std::string& arguments);

// The text that the X PRIMARY selection holds (what a user last selected,
// read through xclip); empty when nothing is selected.
std::string primarySelection();

// The colours of a rectangle of the screen, as one capture.
struct ScreenArea {
    Point origin, size;
    std::vector<Colour> colours;  // row by row

    bool contains(Point screen) const
    {
        return screen.x >= origin.x && screen.y >= origin.y && screen.x < origin.x + size.x &&
               screen.y < origin.y + size.y;
    }
    Colour at(Point screen) const
    {
        return colours[static_cast<std::size_t>((screen.y - origin.y) * size.x + (screen.x - origin.x))];
    }
};

struct WindowClass {
    std::string instance, name;
};

// A connection to the test display, or to the display named.
class XSession {
public:
    XSession();
    explicit XSession(const std::string& displayName);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    Display* display() const { return dpy; }

    // The viewable top-level window of process `pid` titled `title`, once
    // there is one; 0 after `timeout`.
    XID waitForWindow(pid_t pid, const std::string& title, std::chrono::milliseconds timeout = 20s);
    // Every viewable window of `pid` (a dialog would be one more).
    std::vector<XID> viewableWindowsOf(pid_t pid);
    // The viewable top-level windows that bypass the window manager (menus,
    // tooltips): they carry no process id.
    std::vector<XID> viewablePopups();
    bool viewable(XID window);
    // The screen position of the window's top left corner, and its size.
    Point origin(XID window);
    Point size(XID window);
    // The size of the display's screen.
    Point screenSize();
    // The window's WM_CLASS, if it has one.
    std::optional<WindowClass> windowClass(XID window);
    // The window's WM_STATE (1 normal, 3 iconic) if it has one.
    std::optional<long> wmState(XID window);
    // The colour on screen at a point.
    Colour pixel(Point screen);
    // The colour of the window's own content at a point of it.
    Colour pixel(XID window, Point at);
    // What the screen shows in a rectangle; empty if it cannot be read.
    ScreenArea area(Point screen, Point extent);
    // Covers the rectangle with a window of solid `colour` and takes it away
    // again, so that what lay below is exposed and must repaint.
    void coverAndUncover(Point at, Point extent, Colour colour);
    // Whether a window manager has announced itself on the root window.
    bool windowManagerRunning();
    void forgetWindowManager();

private:
    Display* dpy = nullptr;
};

// The pointer, driven through xdotool (XTEST): every move waits until the
// pointer is there. Any button still held is released when the object goes.
class Pointer {
public:
    Pointer();
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;
    bool moveTo(Point screen);
    // Where the pointer is on the screen, as the X server has it.
    Point position();
    bool press(int button = 1);
    bool release(int button = 1);
    bool click(Point screen, int button = 1);

private:
    std::vector<int> held;
    Display* dpy = nullptr;
};

} // namespace e2e
