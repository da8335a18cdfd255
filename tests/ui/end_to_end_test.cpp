// SPDX-License-Identifier: GPL-3.0-or-later
// The built player, started as its users start it, driven by real pointer
// input on the test display (xdotool, through the X server) and watched from
// outside: where its window is, whether it is iconic, what is on screen,
// whether the process is still there and how it ended.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cmath>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>

#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"
#include "ui/e2e/drag_cases.h"
#include "ui/e2e/x_session.h"

using namespace e2e;

namespace {

const std::string title = "Quenvale 1.01";
constexpr Point windowSize{402, 302};
constexpr long normalState = 1, iconicState = 3;

// A background of 8 x 8 blocks in two alternating reds and greens, so that a
// picture drawn one pixel off its place shows at every block edge.
Colour backgroundAt(int x, int y)
{
    return {(x / 8) % 2 ? 200 : 40, (y / 8) % 2 ? 180 : 70, 110};
}

std::string backgroundPicture()
{
    return encodeJpeg(windowSize.x, windowSize.y, [](int x, int y) {
        const Colour c = backgroundAt(x, y);
        return Rgb{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                   static_cast<std::uint8_t>(c.b)};
    });
}

// Points of the window that no control covers: the strip along the top and
// the margin on the left.
const Point bareBackground[] = {{0, 0}, {7, 7}, {8, 8}, {15, 0}, {16, 16}, {23, 24},
                                {40, 100}, {47, 263}, {8, 296}, {250, 3}, {395, 23}, {401, 8}};

class PlayerTest : public testing::Test {
protected:
    TempDir install;
    XSession x;
    Pointer pointer;
    std::unique_ptr<ChildProcess> player;
    XID window = 0;

    void writeInstallation(bool withBackground = true)
    {
        install.write("data/descriptor.lst", "Forest:forest.txt\n");
        install.write("data/forest.txt", "// no sounds\nimage=images/ulbrin.jpg\n");
        if (withBackground)
            install.write("images/ocean_image.jpg", backgroundPicture());
        install.write("images/stopbutton.jpg", solidJpeg(32, 32, {200, 40, 40}));
        install.write("images/playbutton.jpg", solidJpeg(32, 32, {40, 200, 40}));
        install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
    }

    void startPlayer(std::vector<std::string> environment = {})
    {
        // HOME too: the player writes its configuration entry there.
        environment.push_back("HOME=" + install.path().string());
        player = std::make_unique<ChildProcess>(std::vector<std::string>{QUENVALE_PLAYER}, install.path(),
                                                install.path() / "player.log", environment);
        window = x.waitForWindow(player->pid(), title);
        ASSERT_NE(window, 0u) << "no window titled " << title << "; the player said:\n" << log();
        ASSERT_TRUE(waitUntilResponsive()) << "the window never followed a drag; the player said:\n" << log();
    }

    // The window is mapped a moment before the player handles input (much
    // longer in a sanitized build): a press sent earlier reaches nothing.
    // Probe with small strip drags until one moves the window.
    bool waitUntilResponsive()
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            const Point before = origin();
            const Point press = before + Point{120, 12};
            if (!pointer.moveTo(press) || !pointer.press(1) || !pointer.moveTo(press + Point{9, 7}))
                return false;
            const bool moved = eventually([&] { return origin() == before + Point{9, 7}; }, 2s);
            if (!pointer.release(1))
                return false;
            if (moved)
                return true;
        }
        return false;
    }

    std::string log() const { return readBack(install.path() / "player.log"); }

    Point origin() { return x.origin(window); }
    Point onScreen(Point client) { return origin() + client; }

    // Waits until the window's top left corner is at `expected`.
    void expectWindowAt(Point expected)
    {
        EXPECT_TRUE(eventually([&] { return origin() == expected; }))
            << "window at " << describe(origin()) << ", expected at " << describe(expected);
    }

    // A left drag that the window follows: press at `start` (client), move the
    // pointer through `travels` (each from the press point), checking after
    // each that the window moved by exactly that much, then release.
    void dragWindow(Point start, const std::vector<Point>& travels)
    {
        const Point before = origin();
        const Point press = before + start;
        ASSERT_TRUE(pointer.moveTo(press));
        ASSERT_TRUE(pointer.press(1));
        for (Point travel : travels) {
            SCOPED_TRACE("travel " + describe(travel));
            ASSERT_TRUE(pointer.moveTo(press + travel));
            expectWindowAt(before + travel);
        }
        ASSERT_TRUE(pointer.release(1));
    }

    // Lets the player handle everything sent so far: a drag in the strip is
    // only seen to move the window once every earlier event has been handled.
    void settle(Point travel = {9, 7}) { dragWindow({120, 12}, {travel}); }

    // Repaints the window's whole area and waits until the repaint is on
    // screen: the cover is magenta, which neither the picture nor the
    // window's own background is.
    void repaint()
    {
        const Colour magenta{255, 0, 255};
        x.coverAndUncover(origin(), windowSize, magenta);
        EXPECT_TRUE(eventually([&] {
            for (Point p : bareBackground)
                if (near(x.pixel(onScreen(p)), magenta, 0))
                    return false;
            return true;
        })) << "the window did not repaint";
    }

    std::size_t pictureFailures() const
    {
        const std::string text = log();
        const std::string line = "Failed to load image from file \"./images/ocean_image.jpg\"";
        std::size_t count = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    // Waits until every bare point shows `expected`, then reports any that do not.
    void expectShown(const std::function<Colour(Point)>& expected)
    {
        const bool shown = eventually([&] {
            for (Point p : bareBackground)
                if (!near(x.pixel(onScreen(p)), expected(p)))
                    return false;
            return true;
        });
        if (shown)
            return;
        for (Point p : bareBackground) {
            const Colour seen = x.pixel(onScreen(p));
            EXPECT_TRUE(near(seen, expected(p)))
                << "at " << describe(p) << ": " << describe(seen) << ", expected " << describe(expected(p));
        }
    }

    void expectBackgroundDrawn()
    {
        expectShown([](Point p) { return backgroundAt(p.x, p.y); });
    }

    // Without the picture, the window's own plain drawing: a dark strip
    // along the top, a dark ground below it, and the two marks where the
    // close and minimise spots are.
    void expectPlainChrome()
    {
        const Colour strip{6, 19, 31}, ground{14, 53, 80}, mark{201, 221, 230};
        const bool shown = eventually([&] {
            for (Point p : bareBackground)
                if (!near(x.pixel(onScreen(p)), p.y < 29 ? strip : ground, 4))
                    return false;
            return true;
        });
        EXPECT_TRUE(shown);
        for (Point p : bareBackground) {
            const Colour seen = x.pixel(onScreen(p));
            EXPECT_TRUE(near(seen, p.y < 29 ? strip : ground, 4)) << "at " << describe(p) << ": " << describe(seen);
        }
        // The middle of the close spot's cross, and the minimise spot's bar.
        for (Point p : {Point{386, 6}, Point{375, 9}}) {
            const Colour seen = x.pixel(onScreen(p));
            EXPECT_TRUE(near(seen, mark, 40)) << "no mark at " << describe(p) << ": " << describe(seen);
        }
    }
};

// ---------------------------------------------------------------------------
// Dragging the window by its top strip.

class PlayerDrag : public PlayerTest {
protected:
    void SetUp() override
    {
        writeInstallation();
        ASSERT_NO_FATAL_FAILURE(startPlayer());
        ASSERT_FALSE(x.windowManagerRunning()) << "these cases run without a window manager";
        ASSERT_EQ(x.size(window), windowSize);
    }
};

TEST_F(PlayerDrag, AnyPressInTheStripMovesTheWindowByThePointersTravel)
{
    for (const StripDrag& c : stripDrags) {
        SCOPED_TRACE("press at " + describe(c.start));
        ASSERT_NO_FATAL_FAILURE(dragWindow(c.start, c.travels));
        EXPECT_TRUE(player->running());
    }
}

// A press soon after a drag, where the window now has the pointer, comes as
// a double click (the window moved with the pointer): it drags all the same,
// as a person who moves the window in two pulls expects.
TEST_F(PlayerDrag, APressRightAfterADragStillDrags)
{
    const Point before = origin();
    const Point press = before + Point{120, 12};
    ASSERT_TRUE(pointer.moveTo(press));
    ASSERT_TRUE(pointer.press(1));
    ASSERT_TRUE(pointer.moveTo(press + Point{9, 7}));
    expectWindowAt(before + Point{9, 7});
    ASSERT_TRUE(pointer.release(1));
    ASSERT_TRUE(pointer.press(1));
    ASSERT_TRUE(pointer.moveTo(press + Point{30, 20}));
    expectWindowAt(before + Point{30, 20});
    ASSERT_TRUE(pointer.release(1));
}

TEST_F(PlayerDrag, OtherPressesLeaveTheWindowWhereItIs)
{
    for (const OtherPress& c : otherPresses) {
        SCOPED_TRACE(c.what);
        const Point before = origin();
        ASSERT_TRUE(pointer.moveTo(before + c.start));
        ASSERT_TRUE(pointer.press(c.button));
        if (c.opensMenu) {
            EXPECT_TRUE(eventually([&] { return !x.viewablePopups().empty(); })) << "no menu";
        }
        ASSERT_TRUE(pointer.moveTo(before + c.start + otherPressTravel));
        ASSERT_TRUE(pointer.release(c.button));
        EXPECT_EQ(origin(), before);
        // A menu released soon after it opened stays open, and would take
        // the next press for itself.
        if (c.opensMenu && !x.viewablePopups().empty()) {
            ASSERT_TRUE(xdotool("key Escape"));
            EXPECT_TRUE(eventually([&] { return x.viewablePopups().empty(); })) << "the menu stays open";
        }
        // A strip drag after it moves the window from where it was before.
        ASSERT_NO_FATAL_FAILURE(dragWindow({120, 12}, {sentinelTravel}));
        EXPECT_EQ(origin(), before + sentinelTravel);
    }
}

// ---------------------------------------------------------------------------
// The close and minimise spots, with a window manager (openbox) that honours
// an iconify request. The window asks for no decorations, so the client area
// stays where the player put it.

enum class Outcome { Closes, Iconises, Nothing };

struct SpotCase {
    const char* name;
    Point press;
    std::vector<Point> travels;  // pointer moves from the press, each a drag step
    Point releaseAt;             // client point of the release when nothing drags
    Outcome outcome;
};

class PlayerUnderWindowManager : public PlayerTest {
protected:
    std::unique_ptr<ChildProcess> windowManager;

    void SetUp() override
    {
        writeInstallation();
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
        ASSERT_NO_FATAL_FAILURE(startPlayer());
        ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState; }));
        // A window manager must neither frame the window nor shrink it.
        EXPECT_EQ(x.size(window), windowSize);
    }

    void startWindowManager()
    {
        x.forgetWindowManager();
        windowManager = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"}, install.path(),
            install.path() / "openbox.log",
            std::vector<std::string>{"HOME=" + install.path().string(),
                                     "XDG_CONFIG_HOME=" + (install.path() / "config").string()});
        ASSERT_TRUE(eventually([&] { return x.windowManagerRunning(); })) << "openbox did not start";
    }

    void TearDown() override
    {
        player.reset();
        if (windowManager)
            windowManager->stop();
        x.forgetWindowManager();
    }

    void expectExitedCleanly()
    {
        const std::optional<int> status = player->waitForExit();
        ASSERT_TRUE(status) << "the player is still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
};

class PlayerSpots : public PlayerUnderWindowManager, public testing::WithParamInterface<SpotCase> {};

TEST_P(PlayerSpots, ReleaseOverASpot)
{
    const SpotCase& c = GetParam();
    const bool drags = c.press.y < 30;
    const Point before = origin();
    ASSERT_TRUE(pointer.moveTo(before + c.press));
    ASSERT_TRUE(pointer.press(1));
    for (Point travel : c.travels) {
        ASSERT_TRUE(pointer.moveTo(before + c.press + travel));
        if (drags) {
            expectWindowAt(before + travel);
        }
    }
    if (!drags) {
        ASSERT_TRUE(pointer.moveTo(before + c.releaseAt));
    }
    ASSERT_TRUE(pointer.release(1));

    switch (c.outcome) {
    case Outcome::Closes:
        expectExitedCleanly();
        EXPECT_TRUE(x.viewableWindowsOf(player->pid()).empty());
        break;
    case Outcome::Iconises:
        EXPECT_TRUE(eventually([&] { return x.wmState(window) == iconicState; }))
            << "WM_STATE " << x.wmState(window).value_or(-1);
        EXPECT_FALSE(x.viewable(window));
        EXPECT_TRUE(player->running());
        // Mapped again, the window comes back and still answers the pointer.
        ASSERT_TRUE(xdotool("windowmap " + std::to_string(window)));
        ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState && x.viewable(window); }));
        ASSERT_TRUE(pointer.click(onScreen({386, 6})));
        expectExitedCleanly();
        break;
    case Outcome::Nothing:
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_TRUE(player->running());
        EXPECT_EQ(x.wmState(window), normalState);
        EXPECT_TRUE(x.viewable(window));
        break;
    }
}

const SpotCase spotCases[] = {
    {"Close", {386, 6}, {}, {}, Outcome::Closes},
    {"CloseInnerCorner", {383, 3}, {}, {}, Outcome::Closes},
    {"CloseOtherInnerCorner", {389, 9}, {}, {}, Outcome::Closes},
    {"Minimise", {375, 6}, {}, {}, Outcome::Iconises},
    {"MinimiseInnerCorner", {371, 3}, {}, {}, Outcome::Iconises},
    {"MinimiseOtherInnerCorner", {378, 9}, {}, {}, Outcome::Iconises},
    {"BetweenTheSpots", {380, 6}, {}, {}, Outcome::Nothing},
    {"JustRightOfMinimise", {379, 6}, {}, {}, Outcome::Nothing},
    {"JustLeftOfClose", {382, 6}, {}, {}, Outcome::Nothing},
    {"LeftOfMinimise", {370, 6}, {}, {}, Outcome::Nothing},
    {"RightOfClose", {390, 6}, {}, {}, Outcome::Nothing},
    {"AboveClose", {386, 2}, {}, {}, Outcome::Nothing},
    {"BelowClose", {386, 10}, {}, {}, Outcome::Nothing},
    {"BelowMinimise", {375, 10}, {}, {}, Outcome::Nothing},
    // A drag that starts on a spot carries the spot along and ends on it.
    {"DragFromCloseThenRelease", {386, 6}, {{-40, 30}, {-90, 55}}, {}, Outcome::Closes},
    {"DragFromMinimiseThenRelease", {375, 6}, {{30, 40}}, {}, Outcome::Iconises},
    // Only where the button comes up counts.
    {"PressElsewhereReleaseOnClose", {20, 100}, {{50, 10}}, {386, 6}, Outcome::Closes},
    {"PressElsewhereReleaseOnMinimise", {20, 100}, {}, {375, 6}, Outcome::Iconises},
    {"PressBelowCloseReleaseElsewhere", {386, 40}, {}, {20, 100}, Outcome::Nothing},
};

void PrintTo(const SpotCase& c, std::ostream* out)
{
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerSpots, testing::ValuesIn(spotCases),
                         [](const testing::TestParamInfo<SpotCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Larger text: the window grows by the text's scale, and its spots act where
// they are drawn, grown with it.

struct LargerText {
    const char* name;
    std::vector<std::string> environment;
    const char* xsettings;  // what an XSETTINGS daemon announces, or nullptr
    double factor;
};

void PrintTo(const LargerText& c, std::ostream* out)
{
    *out << c.name;
}

class PlayerAtLargerText : public PlayerUnderWindowManager, public testing::WithParamInterface<LargerText> {
protected:
    std::unique_ptr<ChildProcess> settingsDaemon;

    void SetUp() override
    {
        const LargerText& c = GetParam();
        writeInstallation();
        if (c.xsettings) {
            // GNOME's text scaling reaches the toolkit as Xft/DPI, through the
            // desktop's XSETTINGS daemon; xsettingsd announces the same.
            if (access("/usr/bin/xsettingsd", X_OK) != 0)
                GTEST_SKIP() << "xsettingsd is not installed";
            install.write("xsettingsd.conf", c.xsettings);
            settingsDaemon = std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/bin/xsettingsd", "-c", (install.path() / "xsettingsd.conf").string()},
                install.path(), install.path() / "xsettingsd.log");
            ASSERT_TRUE(eventually([&] { return settingsAnnounced(); })) << "xsettingsd did not start";
        }
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
        ASSERT_NO_FATAL_FAILURE(startPlayer(c.environment));
        ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState; }));
    }

    void TearDown() override
    {
        PlayerUnderWindowManager::TearDown();
        settingsDaemon.reset();
    }

    static bool settingsAnnounced()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
        const bool owned = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
        XCloseDisplay(display);
        return owned;
    }

    // The middle of the window pixels that show designed pixel `designed`.
    Point grown(Point designed) const
    {
        const double f = GetParam().factor;
        return {static_cast<int>((designed.x + 0.5) * f), static_cast<int>((designed.y + 0.5) * f)};
    }
};

TEST_P(PlayerAtLargerText, WindowGrowsAndItsSpotsActWhereTheyAreDrawn)
{
    const double f = GetParam().factor;
    EXPECT_EQ(x.size(window), (Point{static_cast<int>(std::lround(402 * f)), static_cast<int>(std::lround(302 * f))}));

    // Between the spots: nothing.
    ASSERT_TRUE(pointer.click(onScreen(grown({380, 6}))));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(x.wmState(window), normalState);

    // The minimise spot, at its grown place.
    ASSERT_TRUE(pointer.click(onScreen(grown({375, 6}))));
    EXPECT_TRUE(eventually([&] { return x.wmState(window) == iconicState; }))
        << "WM_STATE " << x.wmState(window).value_or(-1);
    ASSERT_TRUE(xdotool("windowmap " + std::to_string(window)));
    ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState && x.viewable(window); }));

    // A press low in the grown strip drags the window.
    const Point before = origin();
    dragWindow({grown({120, 28}).x, grown({120, 28}).y}, {{11, 9}});
    EXPECT_EQ(origin(), (before + Point{11, 9}));

    // The close spot's last designed pixel, at its grown place.
    ASSERT_TRUE(pointer.click(onScreen(grown({389, 9}))));
    expectExitedCleanly();
}

const LargerText largerTexts[] = {
    {"DpiScaleOneAndAHalf", {"GDK_DPI_SCALE=1.5"}, nullptr, 1.5},
    {"XftDpiOneAndAQuarter", {}, "Xft/DPI 122880\n", 1.25},
};

INSTANTIATE_TEST_SUITE_P(Player, PlayerAtLargerText, testing::ValuesIn(largerTexts),
                         [](const testing::TestParamInfo<LargerText>& info) { return info.param.name; });

// The window iconised under a drag: the pointer grab goes with it, the drag
// ends there, and no complaint of the library pops up.
TEST_F(PlayerUnderWindowManager, LosingThePointerInTheMiddleOfADragEndsIt)
{
    const Point before = origin();
    const Point press = before + Point{20, 5};
    ASSERT_TRUE(pointer.moveTo(press));
    ASSERT_TRUE(pointer.press(1));
    ASSERT_TRUE(pointer.moveTo(press + Point{10, 10}));
    expectWindowAt(before + Point{10, 10});

    ASSERT_TRUE(xdotool("windowminimize " + std::to_string(window)));
    ASSERT_TRUE(eventually([&] { return x.wmState(window) == iconicState; }));
    ASSERT_TRUE(xdotool("windowmap " + std::to_string(window)));
    ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState && x.viewable(window); }));
    const Point after = origin();

    // The button is still down: moving over the window no longer drags it.
    ASSERT_TRUE(pointer.moveTo(after + Point{60, 15}));
    ASSERT_TRUE(pointer.moveTo(after + Point{90, 20}));
    ASSERT_TRUE(pointer.release(1));
    ASSERT_NO_FATAL_FAILURE(settle({-13, 8}));
    EXPECT_EQ(origin(), (after + Point{-13, 8}));
    EXPECT_TRUE(player->running());
    EXPECT_EQ(x.viewableWindowsOf(player->pid()).size(), 1u) << "a dialog is showing";
}

// ---------------------------------------------------------------------------
// The background picture.

class PlayerBackground : public PlayerTest {};

TEST_F(PlayerBackground, BackgroundIsDrawnOpaqueAtTheTopLeftCorner)
{
    writeInstallation();
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    repaint();
    expectBackgroundDrawn();
    EXPECT_EQ(pictureFailures(), 0u) << log();
}

TEST_F(PlayerBackground, WithoutABackgroundPictureThePlainChromeShowsAndThePlayerRuns)
{
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"no picture file", std::nullopt},
        {"a file that is no JPEG", std::string("GIF89a not a picture at all")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeInstallation(false);
        if (c.bytes)
            install.write("images/ocean_image.jpg", *c.bytes);
        ASSERT_NO_FATAL_FAILURE(startPlayer());
        // Reported at the first paint, and not again at every paint after it
        // (the log of the case before, if any, stays in the file).
        EXPECT_TRUE(eventually([&] { return pictureFailures() > 0; })) << log();
        const std::size_t reported = pictureFailures();
        repaint();
        expectPlainChrome();
        EXPECT_EQ(pictureFailures(), reported) << log();
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_TRUE(player->running());
        player.reset();
        std::filesystem::remove(install.path() / "images/ocean_image.jpg");
    }
}

// The picture is read and decoded once and kept: a paint draws what was
// decoded at the first, whatever has become of the file since.
TEST_F(PlayerBackground, ThePictureIsReadOnceAndKept)
{
    writeInstallation();
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    repaint();
    expectBackgroundDrawn();

    install.write("images/ocean_image.jpg", solidJpeg(windowSize.x, windowSize.y, {30, 30, 220}));
    repaint();
    expectBackgroundDrawn();

    std::filesystem::remove(install.path() / "images/ocean_image.jpg");
    repaint();
    expectBackgroundDrawn();
    EXPECT_EQ(pictureFailures(), 0u) << log();
    EXPECT_TRUE(player->running());
}

// The tests' own pointer: a move answers at once, also to where the pointer
// is already (xdotool's --sync would wait 15 s there), and the pointer is then
// where it was sent.
TEST(TestPointer, MovesAtOnceWhereverThePointerIs)
{
    Pointer pointer;
    const Point first{100, 120}, second{300, 200};
    ASSERT_TRUE(pointer.moveTo(first));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(pointer.moveTo(first));
    EXPECT_EQ(pointer.position(), first);
    EXPECT_TRUE(pointer.moveTo(second));
    EXPECT_EQ(pointer.position(), second);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took.count(), 5000) << "ms for three moves";
}

} // namespace
