// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/e2e/x_session.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Starts programs as child processes, drives the pointer by running xdotool, and reads windows,
// properties and pixels back over Xlib, so that a test sees a program from outside. Waits are
// polls built on eventually(), whether for an exit, a window or the pointer's arrival. XSession
// and Pointer each hold a display connection of their own, from constructor to destructor. The
// window lookups count on the error handler that XSession installs: a window can vanish between
// two requests, and Xlib's default handler would end the whole process.
extern char** environ;

namespace e2e {

// The condition is tried before the clock is looked at, so it runs at least once even with a zero
// timeout, and once more after the last sleep. A condition that blocks is not cut short.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

std::string describe(Point p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

bool near(Colour a, Colour b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string describe(Colour c)
{
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// ---------------------------------------------------------------------------

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& workingDir,
                           const std::filesystem::path& logFile,
                           const std::vector<std::string>& extraEnvironment)
{
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a forked copy of a threaded process.
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which must stay unchanged until the exec. The cast
    // only fits execve's signature.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::vector<std::string> environment;
    // Inherited entries that extraEnvironment sets anew are dropped, so that the child does not
    // get two values for one key. The "=" is part of the match: an extra "LANG=C" replaces
    // "LANG=de" but leaves "LANGUAGE=de" alone.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                                          [&](const std::string& x) { return x.rfind(key + "=", 0) == 0; });
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // Filled only once environment is complete, since a later push_back could move the strings and
    // leave these pointers dangling.
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const std::string dir = workingDir.string();
    const std::string log = logFile.string();
    child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Opened before chdir, so a relative log path is taken from the parent's directory.
        // Appending keeps what earlier runs wrote there.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and flush a second time.
        if (fd < 0 || chdir(dir.c_str()) != 0)
            _exit(126);
        dup2(fd, 1);
        dup2(fd, 2);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, 0);
        // There is no PATH search: argv[0] must be a path, and a relative one is resolved in
        // workingDir. The call returns only on failure, which the parent then sees as exit code
        // 127.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    // Once status is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled.
    if (status || child <= 0)
        return;
    kill(child, SIGKILL);
    int ignored;
    waitpid(child, &ignored, 0);
}

bool ChildProcess::running()
{
    if (status)
        return false;
    int s = 0;
    // A child can be reaped only once, so its status is kept for later calls. It is the raw wait
    // status: exit code 3 is stored as 768 on Linux, and WEXITSTATUS turns it back into 3.
    const pid_t r = waitpid(child, &s, WNOHANG);
    if (r == child) {
        status = s;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    // The result can be ignored, because status stays empty when the time runs out.
    eventually([this] { return !running(); }, timeout);
    return status;
}

void ChildProcess::stop()
{
    if (!running())
        return;
    kill(child, SIGTERM);
    // This tests whether there is a status, not its value, so a clean exit with 0 counts as ended.
    // After SIGKILL the wait can block, as that signal cannot be caught or ignored.
    if (!waitForExit(10s)) {
        kill(child, SIGKILL);
        int s = 0;
        waitpid(child, &s, 0);
        status = s;
    }
}

// ---------------------------------------------------------------------------

bool xdotool(const std::string& arguments)
{
    // The shell splits the arguments into words, and system returns only after xdotool has ended,
    // so calls made in turn run in turn.
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string primarySelection()
{
    std::FILE* pipe = ::popen("xclip -o -selection primary 2>/dev/null", "r");
    if (!pipe)
        return {};
    std::string text;
    char chunk[256];
    // Appended by length, as fread does not terminate the chunk. An empty result can mean an empty
    // selection or a command that failed.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, got);
    ::pclose(pipe);
    return text;
}

namespace {
Atom atom(Display* dpy, const char* name)
{
    return XInternAtom(dpy, name, False);
}

// Windows that vanish while we look at them are no error for the tests.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::optional<unsigned long> cardinalProperty(Display* dpy, Window w, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // The length of 1 counts 32-bit units, but Xlib hands back format 32 data as an array of
    // longs, even where a long has 64 bits, hence the cast below. A property that is missing,
    // empty or of another type gives no value.
    if (XGetWindowProperty(dpy, w, property, 0, 1, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && count >= 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

std::string windowName(Display* dpy, Window w)
{
    std::string name;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // 1024 units of 32 bits allow for 4096 bytes of title. A window without this property has an
    // empty name here, even if it sets the older WM_NAME.
    if (XGetWindowProperty(dpy, w, atom(dpy, "_NET_WM_NAME"), 0, 1024, False, atom(dpy, "UTF8_STRING"),
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 8)
        name.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return name;
}

void collectWindows(Display* dpy, Window w, std::vector<Window>& out)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        // The whole tree is walked, because a window manager may put a program's window inside a
        // frame of its own. Parents come before their children, and siblings from bottom to top.
        out.push_back(children[i]);
        collectWindows(dpy, children[i], out);
    }
    if (children)
        XFree(children);
}
} // namespace

XSession::XSession()
{
    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        throw std::runtime_error("cannot open the display: is DISPLAY set?");
    XSetErrorHandler(ignoreErrors);
}

XSession::XSession(const std::string& displayName)
{
    dpy = XOpenDisplay(displayName.c_str());
    if (!dpy)
        throw std::runtime_error("cannot open the display " + displayName);
    XSetErrorHandler(ignoreErrors);
}

XSession::~XSession()
{
    XCloseDisplay(dpy);
}

std::vector<XID> XSession::viewableWindowsOf(pid_t pid)
{
    std::vector<Window> all;
    collectWindows(dpy, DefaultRootWindow(dpy), all);
    std::vector<XID> found;
    for (Window w : all) {
        const auto owner = cardinalProperty(dpy, w, atom(dpy, "_NET_WM_PID"), XA_CARDINAL);
        if (owner && static_cast<pid_t>(*owner) == pid && viewable(w))
            found.push_back(w);
    }
    return found;
}

XID XSession::waitForWindow(pid_t pid, const std::string& title, std::chrono::milliseconds timeout)
{
    XID window = 0;
    // The tree is walked afresh on each try, and the first match in that order wins. On timeout
    // the result stays 0, which is no valid window id.
    eventually(
        [&] {
            for (XID w : viewableWindowsOf(pid))
                if (windowName(dpy, w) == title) {
                    window = w;
                    return true;
                }
            return false;
        },
        timeout);
    return window;
}

std::vector<XID> XSession::viewablePopups()
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<XID> found;
    // Only the root's direct children are looked at: override-redirect windows are left alone by
    // the window manager and so get no frame. The lowest in the stack comes first.
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(dpy, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

bool XSession::viewable(XID window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes))
        return false;
    // IsViewable also requires every ancestor to be mapped, so a mapped window inside an unmapped
    // frame does not count.
    return attributes.map_state == IsViewable;
}

Point XSession::origin(XID window)
{
    int x = 0, y = 0;
    Window child = 0;
    // The position in the window's attributes would be relative to its parent, perhaps a frame, so
    // its corner is translated to root coordinates instead.
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y};
}

Point XSession::size(XID window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy, window, &attributes);
    return {attributes.width, attributes.height};
}

Point XSession::screenSize()
{
    return {DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
}

std::optional<WindowClass> XSession::windowClass(XID window)
{
    XClassHint hint{};
    if (!XGetClassHint(dpy, window, &hint))
        return std::nullopt;
    WindowClass found{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return found;
}

std::optional<long> XSession::wmState(XID window)
{
    const Atom state = atom(dpy, "WM_STATE");
    // The property's type is the WM_STATE atom too, so the same atom is passed twice. Only its
    // first item, the state, is read.
    const auto value = cardinalProperty(dpy, window, state, state);
    if (!value)
        return std::nullopt;
    return static_cast<long>(*value);
}

namespace {
// The test display is 24-bit TrueColor.
Colour colourOf(unsigned long pixel)
{
    // For example, 0x336699 gives (51, 102, 153); bits above the lowest 24 are ignored.
    return {static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
            static_cast<int>(pixel & 0xff)};
}
}

Colour XSession::pixel(Point screen)
{
    return pixel(DefaultRootWindow(dpy), screen);
}

Colour XSession::pixel(XID window, Point at)
{
    XImage* image = XGetImage(dpy, window, at.x, at.y, 1, 1, AllPlanes, ZPixmap);
    // A failed read, such as a point off the screen, gives -1 in each channel, which no real pixel
    // can have.
    if (!image)
        return {-1, -1, -1};
    const Colour colour = colourOf(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return colour;
}

ScreenArea XSession::area(Point screen, Point extent)
{
    ScreenArea area{screen, extent, {}};
    // One request fetches the whole area, so its pixels belong to the same moment. They are stored
    // row by row: with an extent 4 wide, the pixel at (1, 2) is colours[2 * 4 + 1], the tenth.
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), screen.x, screen.y, static_cast<unsigned>(extent.x),
                              static_cast<unsigned>(extent.y), AllPlanes, ZPixmap);
    if (!image)
        return {screen, {0, 0}, {}};
    area.colours.reserve(static_cast<std::size_t>(extent.x * extent.y));
    for (int y = 0; y < extent.y; ++y) {
        for (int x = 0; x < extent.x; ++x) {
            area.colours.push_back(colourOf(XGetPixel(image, x, y)));
        }
    }
    XDestroyImage(image);
    return area;
}

void XSession::coverAndUncover(Point at, Point extent, Colour colour)
{
    XSetWindowAttributes attributes{};
    // Keeps the window manager from framing or placing the cover, so it lands exactly on the area
    // asked for.
    attributes.override_redirect = True;
    attributes.background_pixel =
        (static_cast<unsigned long>(colour.r) << 16) | (static_cast<unsigned long>(colour.g) << 8) |
        static_cast<unsigned long>(colour.b);
    attributes.event_mask = ExposureMask;
    const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), at.x, at.y,
                                       static_cast<unsigned>(extent.x), static_cast<unsigned>(extent.y), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(dpy, cover);
    // Shown once the server has exposed it.
    XEvent event;
    // Blocks until the Expose event comes, which is why ExposureMask is selected above. Destroying
    // the cover then uncovers what lay below, and XSync makes sure the server has done so before
    // returning.
    XWindowEvent(dpy, cover, ExposureMask, &event);
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
}

bool XSession::windowManagerRunning()
{
    const Window root = DefaultRootWindow(dpy);
    const Atom check = atom(dpy, "_NET_SUPPORTING_WM_CHECK");
    const auto child = cardinalProperty(dpy, root, check, XA_WINDOW);
    // The root names a window that must carry the same property naming itself. If a window manager
    // died and left the root's property behind, that window is gone and the comparison fails.
    return child && cardinalProperty(dpy, static_cast<Window>(*child), check, XA_WINDOW) == child;
}

void XSession::forgetWindowManager()
{
    XDeleteProperty(dpy, DefaultRootWindow(dpy), atom(dpy, "_NET_SUPPORTING_WM_CHECK"));
    XSync(dpy, False);
}

// ---------------------------------------------------------------------------

Pointer::Pointer() : dpy(XOpenDisplay(nullptr))
{
    if (!dpy)
        throw std::runtime_error("cannot open the X display");
}

Pointer::~Pointer()
{
    // Loops over a copy, because release() erases from held. A button left down would stay down in
    // the server after this connection closes.
    for (int button : std::vector<int>(held))
        release(button);
    XCloseDisplay(dpy);
}

// Not xdotool's own --sync: it waits for the pointer to move, and waits 15 s
// when the pointer is there already. A pointer that is there already moves
// off by a pixel first, so that the window under it sees it move, as it sees
// a person's hand move before a press.
bool Pointer::moveTo(Point screen)
{
    const auto move = [&](Point to) {
        return xdotool("mousemove " + std::to_string(to.x) + " " + std::to_string(to.y)) &&
               eventually([&] { return position() == to; }, 5s);
    };
    // From (50, 20) to (50, 20), for example, the pointer goes to (51, 20) and back.
    if (position() == screen && !move(screen + Point{1, 0}))
        return false;
    return move(screen);
}

Point Pointer::position()
{
    Window root = 0, child = 0;
    int x = 0, y = 0, inWindowX = 0, inWindowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &inWindowX, &inWindowY, &buttons);
    return {x, y};
}

bool Pointer::press(int button)
{
    // Noted before xdotool runs, so the destructor releases the button even if this call reports
    // failure.
    held.push_back(button);
    return xdotool("mousedown " + std::to_string(button));
}

bool Pointer::release(int button)
{
    // Drops every entry for the button, so one release undoes repeated presses.
    held.erase(std::remove(held.begin(), held.end(), button), held.end());
    return xdotool("mouseup " + std::to_string(button));
}

bool Pointer::click(Point screen, int button)
{
    return moveTo(screen) && press(button) && release(button);
}

} // namespace e2e
