// SPDX-License-Identifier: GPL-3.0-or-later
// The built player as a screen reader, a keyboard and the next start find it:
// started on a session bus of its own (the test runs under dbus-run-session),
// which starts the accessibility bus when the player's toolkit asks for it;
// the toolkit's bridge to it is switched on for the player (NO_AT_BRIDGE=0,
// where every other test has it off). What the player offers is read through
// AT-SPI by Debian's pyatspi (atspi_reader.py), keys are pressed with
// xdotool, and the configuration file is read from the test's home.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"
#include "ui/mpris_client.h"

using json = nlohmann::json;
using namespace e2e;

namespace {

const std::string title = "Quenvale 1.01";
const std::string python = "/usr/bin/python3";
constexpr long normalState = 1, iconicState = 3;

bool hasState(const json& node, const std::string& state)
{
    for (const json& s : node.at("states"))
        if (s == state)
            return true;
    return false;
}

// Every node below `node`, itself included, that `match` picks, in order.
void collect(const json& node, const std::function<bool(const json&)>& match, std::vector<json>& found)
{
    if (match(node))
        found.push_back(node);
    for (const json& child : node.at("children"))
        collect(child, match, found);
}

std::vector<json> nodesWhere(const json& tree, const std::function<bool(const json&)>& match)
{
    std::vector<json> found;
    if (!tree.is_null())
        collect(tree, match, found);
    return found;
}

// A control as a screen reader announces it.
struct Announced {
    std::string role, name;
    friend bool operator==(const Announced& a, const Announced& b) { return a.role == b.role && a.name == b.name; }
    friend void PrintTo(const Announced& a, std::ostream* out) { *out << a.role << " \"" << a.name << "\""; }
};

const std::vector<std::string> controlRoles = {"combo box", "slider", "check box", "push button", "image", "text"};

// The window's controls in the order the tree holds them.
std::vector<Announced> controlsOf(const json& tree)
{
    std::vector<Announced> controls;
    for (const json& node : nodesWhere(tree, [](const json& n) {
             const std::string role = n.at("role");
             return std::find(controlRoles.begin(), controlRoles.end(), role) != controlRoles.end();
         }))
        controls.push_back({node.at("role"), node.at("name")});
    return controls;
}

// The one node of that role and name; null when there is none, or more.
json control(const json& tree, const std::string& role, const std::string& name)
{
    const std::vector<json> found =
        nodesWhere(tree, [&](const json& n) { return n.at("role") == role && n.at("name") == name; });
    return found.size() == 1 ? found.front() : json();
}

// A property of the node that `control` finds; null when there is no such node.
json property(const json& tree, const std::string& role, const std::string& name, const std::string& key)
{
    const json node = control(tree, role, name);
    return node.is_object() && node.contains(key) ? node.at(key) : json();
}

bool controlHasState(const json& tree, const std::string& role, const std::string& name, const std::string& state)
{
    const json node = control(tree, role, name);
    return node.is_object() && hasState(node, state);
}

// The window's popup menu while it shows (a menu of a window of its own);
// null when none shows.
json shownPopupMenu(const json& tree)
{
    for (const json& top : tree.is_null() ? json::array() : tree.at("children")) {
        if (top.at("role") != "window" || !hasState(top, "showing"))
            continue;
        for (const json& menu : top.at("children"))
            if (menu.at("role") == "menu" && hasState(menu, "showing"))
                return menu;
    }
    return json();
}

std::vector<std::string> itemNames(const json& menu)
{
    std::vector<std::string> names;
    for (const json& item : menu.at("children"))
        names.push_back(item.at("name"));
    return names;
}

// The contrast ratio of two colours as WCAG 2 reckons it: 1 for the same
// colour, 21 for black on white.
double contrast(Colour a, Colour b)
{
    const auto luminance = [](Colour c) {
        const auto linear = [](int channel) {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Box grown(int by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
};

Box boxOf(const json& node)
{
    const json& e = node.at("extents");
    return {e[0].get<int>(), e[1].get<int>(), e[2].get<int>(), e[3].get<int>()};
}

// The most frequent colour of an area: a control's own background.
Colour commonest(const ScreenArea& area)
{
    std::map<std::tuple<int, int, int>, int> counts;
    for (const Colour& c : area.colours)
        ++counts[{c.r, c.g, c.b}];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto [r, g, b] = most->first;
    return {r, g, b};
}

class AccessiblePlayer : public testing::Test {
protected:
    TempDir install;
    TempDir home;
    TempDir scratch;
    XSession x;
    std::unique_ptr<ChildProcess> player;
    std::unique_ptr<ChildProcess> focusReader;
    XID window = 0;
    int runs = 0;
    std::filesystem::path focusLog;  // the focus reader's, one for each player

    // The accessibility bus of this test's session, for the player and the
    // reader alike: where several sessions share one display, the address
    // on its root window may be another's, or one that has gone.
    std::string accessibilityBus;

    void SetUp() override
    {
        if (std::system((python + " -c 'import pyatspi' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << python << " cannot import pyatspi: install python3-pyatspi (scripts/setup test)";
        mpris::Client session{scratch.path(), [] {}};
        const mpris::Reply address = session.gdbus({"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                                    "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"});
        ASSERT_TRUE(address.ok) << "no accessibility bus: " << address.text;
        // ('unix:path=...,guid=...',)
        const std::size_t open = address.text.find('\''), close = address.text.rfind('\'');
        ASSERT_TRUE(open != std::string::npos && close > open) << address.text;
        accessibilityBus = "AT_SPI_BUS_ADDRESS=" + address.text.substr(open + 1, close - open - 1);
        install.write("sounds/a.wav", fixture::wavPcm16Ramps(1, 22050, 11025));
        install.write("data/descriptor.lst", "Brook:brook.txt\nRain:rain.txt\n");
        install.write("data/brook.txt", "image=images/brook.jpg\nsounds/a.wav:true:0:false:true\n");
        install.write("data/rain.txt", "sounds/a.wav:true:0:false:true\n");  // no picture of its own
        install.write("images/brook.jpg", solidJpeg(200, 106, {60, 120, 200}));
        install.write("images/ocean_image.jpg", solidJpeg(402, 302, {20, 60, 90}));
        install.write("images/stopbutton.jpg", solidJpeg(32, 32, {200, 40, 40}));
        install.write("images/playbutton.jpg", solidJpeg(32, 32, {40, 200, 40}));
        install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
    }

    void TearDown() override
    {
        focusReader.reset();
        player.reset();
    }

    std::filesystem::path configFile() const { return home.path() / ".Quenvale"; }

    void startPlayer(const std::string& language = "en")
    {
        focusReader.reset();
        player = std::make_unique<ChildProcess>(
            std::vector<std::string>{QUENVALE_PLAYER}, install.path(), scratch.path() / "player.log",
            std::vector<std::string>{"HOME=" + home.path().string(), "LANGUAGE=" + language, "NO_AT_BRIDGE=0",
                                     accessibilityBus});
        window = x.waitForWindow(player->pid(), title);
        ASSERT_NE(window, 0u) << "no window titled " << title << "; the player said:\n" << log();
    }

    std::string log() const { return readBack(scratch.path() / "player.log"); }

    // The player's accessible tree as it is now; null, with a failure, if
    // it cannot be read.
    json tree()
    {
        const std::filesystem::path output = scratch.path() / ("tree" + std::to_string(++runs) + ".json");
        ChildProcess reader({python, ATSPI_READER, "tree", std::to_string(player->pid())}, scratch.path(), output,
                            {accessibilityBus});
        const std::optional<int> status = reader.waitForExit(std::chrono::seconds(60));
        const std::string text = readBack(output);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            ADD_FAILURE() << "the tree could not be read:\n" << text;
            return nullptr;
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.front() == '{')
                return json::parse(line);
        ADD_FAILURE() << "no tree in:\n" << text;
        return nullptr;
    }

    // Reads the tree until `holds` says yes of it; the last tree read.
    json treeWhen(const std::function<bool(const json&)>& holds, const std::string& what)
    {
        json last;
        const bool held = eventually([&] {
            last = tree();
            return !last.is_null() && holds(last);
        });
        EXPECT_TRUE(held) << "never: " << what << "; the last tree:\n" << last.dump(1);
        return last;
    }

    // The control of that name, as the tree has it now (the chooser for the
    // chooser's button).
    json controlNamed(const std::string& name)
    {
        const std::vector<json> found = nodesWhere(tree(), [&](const json& n) {
            const std::string role = n.at("role");
            return n.at("name") == name &&
                   std::find(controlRoles.begin(), controlRoles.end(), role) != controlRoles.end();
        });
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? json() : found.front();
    }

    // Every object of the player that has gained the focus since the
    // reader started, in order.
    // The toolkit reports each gain of the focus twice: once is kept.
    std::vector<json> focusEvents() const
    {
        std::vector<json> events;
        // Up to the last whole line: the reader may be writing the next one.
        std::string text = readBack(focusLog);
        text.erase(text.find_last_of('\n') + 1);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line.front() != '{')
                continue;
            json event = json::parse(line);
            if (events.empty() || events.back() != event)
                events.push_back(std::move(event));
        }
        return events;
    }

    // Starts watching the focus, gives the window the keyboard, and presses
    // Tab until the focus moves: the window takes input a moment after it
    // shows (far later in a sanitized build).
    void takeTheKeyboard()
    {
        focusLog = scratch.path() / ("focus" + std::to_string(++runs) + ".log");
        focusReader = std::make_unique<ChildProcess>(
            std::vector<std::string>{python, ATSPI_READER, "focus", std::to_string(player->pid())}, scratch.path(),
            focusLog, std::vector<std::string>{accessibilityBus});
        ASSERT_TRUE(eventually([&] { return readBack(focusLog).find("ready") != std::string::npos; },
                               std::chrono::seconds(30)))
            << readBack(focusLog);
        ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(window)));
        bool moved = false;
        for (int attempt = 0; attempt < 60 && !moved; ++attempt) {
            ASSERT_TRUE(press("Tab"));
            moved = eventually([&] { return !focusEvents().empty(); }, std::chrono::seconds(1));
        }
        ASSERT_TRUE(moved) << "the focus never moved; the player said:\n" << log();
        // Giving the window the keyboard moves the focus too: the count of
        // moves is right once both have come.
        std::size_t seen = 0;
        ASSERT_TRUE(eventually([&] {
            const std::size_t before = seen;
            seen = focusEvents().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return focusEvents().size() == seen && seen == before;
        }));
    }

    static bool press(const std::string& keys) { return xdotool("key " + keys); }

    std::string focusedName() const
    {
        const std::vector<json> events = focusEvents();
        return events.empty() ? std::string() : events.back().at("name").get<std::string>();
    }

    // Tab until the control named `name` has the focus.
    void focusOn(const std::string& name)
    {
        for (int presses = 0; presses < 20; ++presses) {
            if (focusedName() == name)
                return;
            const std::size_t seen = focusEvents().size();
            ASSERT_TRUE(press("Tab"));
            ASSERT_TRUE(eventually([&] { return focusEvents().size() > seen; })) << "Tab moved no focus";
        }
        FAIL() << "Tab never reached " << name << "; the focus went to " << focusedName();
    }

    void expectExitedCleanly()
    {
        const std::optional<int> status = player->waitForExit();
        ASSERT_TRUE(status) << "the player is still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_TRUE(x.viewableWindowsOf(player->pid()).empty());
    }
};

// ---------------------------------------------------------------------------
// Names a screen reader speaks

struct LanguageCase {
    const char* language;
    std::vector<Announced> controls;  // in the window's order
    const char* volumeTooltip;
};

const LanguageCase languageCases[] = {
    {"en",
     {{"combo box", "Ambience"},
      {"slider", "Volume"},
      {"slider", "Intensity"},
      {"check box", "Intensity automatic"},
      {"slider", "Activity"},
      {"check box", "Activity automatic"},
      {"push button", "Stop"},
      {"image", "Quenvale"},
      {"push button", "Play"},
      {"text", "Status"}},
     "Master Volume"},
    {"de",
     {{"combo box", "Klangkulisse"},
      {"slider", "Lautstärke"},
      {"slider", "Intensität"},
      {"check box", "Intensität automatisch"},
      {"slider", "Aktivität"},
      {"check box", "Aktivität automatisch"},
      {"push button", "Stopp"},
      {"image", "Quenvale"},
      {"push button", "Wiedergabe"},
      {"text", "Status"}},
     "Gesamtlautstärke"},
};

TEST_F(AccessiblePlayer, EveryControlHasItsNameAndRoleInEachLanguage)
{
    for (const LanguageCase& c : languageCases) {
        SCOPED_TRACE(c.language);
        ASSERT_NO_FATAL_FAILURE(startPlayer(c.language));
        const json shown = tree();
        ASSERT_FALSE(shown.is_null());
        EXPECT_EQ(controlsOf(shown), c.controls);
        const std::vector<json> frames = nodesWhere(shown, [](const json& n) { return n.at("role") == "frame"; });
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front().at("name"), title);
        // The tooltips stay as they were: a screen reader reads them as the
        // descriptions.
        EXPECT_EQ(property(shown, "slider", c.controls[1].name, "description"), c.volumeTooltip);
        EXPECT_EQ(property(shown, "slider", c.controls[1].name, "value"), 100.0);
        EXPECT_NE(c.controls[3].name, c.controls[5].name) << "the two auto boxes are told apart";
        player.reset();
    }
}

// Tab reaches every control, and each says its name as it gets the focus:
// the chooser's own button too, known as a part of the chooser.
TEST_F(AccessiblePlayer, TabReachesEveryControlByItsName)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(focusOn("Ambience"));
    const json chooser = focusEvents().back();
    EXPECT_EQ(chooser.at("role"), "toggle button");
    EXPECT_EQ(chooser.at("parent"), (json{{"role", "combo box"}, {"name", "Ambience"}}));

    const std::vector<Announced> order = {
        {"slider", "Volume"},         {"slider", "Intensity"},   {"check box", "Intensity automatic"},
        {"slider", "Activity"},       {"check box", "Activity automatic"}, {"push button", "Stop"},
        {"push button", "Play"},      {"text", "Status"},        {"toggle button", "Ambience"},
    };
    std::vector<Announced> reached;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t seen = focusEvents().size();
        ASSERT_TRUE(press("Tab"));
        ASSERT_TRUE(eventually([&] { return focusEvents().size() > seen; }));
        const json focused = focusEvents().back();
        reached.push_back({focused.at("role"), focused.at("name")});
    }
    EXPECT_EQ(reached, order) << readBack(focusLog);
}

// The chooser's value is the ambience chosen; the picture is named after the
// ambience it shows, which stays the last one with a picture of its own.
TEST_F(AccessiblePlayer, TheChooserAndThePictureSayWhichAmbience)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    EXPECT_EQ(property(tree(), "combo box", "Ambience", "selected"), json::array());
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(focusOn("Ambience"));

    ASSERT_TRUE(press("Down"));  // the first ambience
    json shown = treeWhen([](const json& t) { return control(t, "image", "Brook").is_object(); },
                          "the picture named Brook");
    EXPECT_EQ(property(shown, "combo box", "Ambience", "selected"), json::array({"Brook"}));

    ASSERT_TRUE(press("Down"));  // Rain, which has no picture
    shown = treeWhen(
        [](const json& t) { return property(t, "combo box", "Ambience", "selected") == json::array({"Rain"}); },
        "Rain chosen");
    EXPECT_TRUE(control(shown, "image", "Brook").is_object()) << "Brook's picture still shows";
    EXPECT_EQ(property(shown, "text", "Status", "text"), "Finished Loading Audio Data...");
}

// ---------------------------------------------------------------------------
// Everything from the keyboard

struct MenuKeyCase {
    const char* keys;
    const char* focused;  // the control the menu opens at
};

const MenuKeyCase menuKeyCases[] = {
    {"shift+F10", "Volume"},
    {"Menu", "Play"},
    {"shift+F10", "Ambience"},
    // The status line's own menu (Copy, Select All) gives way to the window's.
    {"Menu", "Status"},
};

TEST_F(AccessiblePlayer, ShiftF10AndTheMenuKeyOpenTheMenuAtTheFocusedControlAndEscapeClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    for (const MenuKeyCase& c : menuKeyCases) {
        SCOPED_TRACE(std::string(c.keys) + " on " + c.focused);
        ASSERT_NO_FATAL_FAILURE(focusOn(c.focused));
        const json before = tree();
        // The chooser's button is not in the tree: the chooser is where it is.
        const std::vector<json> focused = nodesWhere(before, [&](const json& n) {
            const std::string role = n.at("role");
            return n.at("name") == c.focused &&
                   std::find(controlRoles.begin(), controlRoles.end(), role) != controlRoles.end();
        });
        ASSERT_EQ(focused.size(), 1u);
        const json box = focused.front().at("extents");

        ASSERT_TRUE(press(c.keys));
        const json open = treeWhen([](const json& t) { return shownPopupMenu(t).is_object(); }, "a menu shows");
        const json menu = shownPopupMenu(open);
        ASSERT_TRUE(menu.is_object());
        EXPECT_EQ(itemNames(menu), (std::vector<std::string>{"Sleep timer", "", "Minimize", "Quit"}));
        const json at = menu.at("extents");
        EXPECT_NEAR(at[0].get<int>(), box[0].get<int>(), 3) << "at the control's left edge";
        EXPECT_NEAR(at[1].get<int>(), box[1].get<int>() + box[3].get<int>(), 4) << "just below the control";

        ASSERT_TRUE(press("Escape"));
        treeWhen([](const json& t) { return shownPopupMenu(t).is_null(); }, "the menu closes");
        EXPECT_TRUE(x.viewablePopups().empty());
        EXPECT_EQ(focusedName(), c.focused) << "the focus is back where it was";
    }
}

TEST_F(AccessiblePlayer, TheSleepTimerIsSetWithoutTheMouse)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(focusOn("Play"));
    ASSERT_TRUE(press("shift+F10"));
    treeWhen([](const json& t) { return shownPopupMenu(t).is_object(); }, "the menu shows");
    // Down to "Sleep timer", Right into it, Down twice to "30 minutes".
    ASSERT_TRUE(press("Down Right"));
    treeWhen(
        [](const json& t) {
            return !nodesWhere(t, [](const json& n) { return n.at("name") == "30 minutes" && hasState(n, "showing"); })
                        .empty();
        },
        "the sleep timer's choices show");
    ASSERT_TRUE(press("Down Down Return"));
    const json set = treeWhen(
        [](const json& t) { return property(t, "text", "Status", "text") == "Sleep in 30 minutes"; },
        "the status line says the timer runs");
    EXPECT_TRUE(shownPopupMenu(set).is_null());

    // Open again: the choice is the checked one.
    ASSERT_TRUE(press("Menu"));
    treeWhen([](const json& t) { return shownPopupMenu(t).is_object(); }, "the menu shows again");
    ASSERT_TRUE(press("Down Right"));
    const json checked = treeWhen(
        [](const json& t) {
            return !nodesWhere(t, [](const json& n) { return n.at("name") == "30 minutes" && hasState(n, "showing"); })
                        .empty();
        },
        "the sleep timer's choices show again");
    const std::vector<json> ticked =
        nodesWhere(checked, [](const json& n) { return n.at("role") == "check menu item" && hasState(n, "checked"); });
    ASSERT_EQ(ticked.size(), 1u);
    EXPECT_EQ(ticked.front().at("name"), "30 minutes");
    ASSERT_TRUE(press("Escape Escape"));
    treeWhen([](const json& t) { return shownPopupMenu(t).is_null(); }, "the menus close");
}

struct QuitCase {
    const char* what;
    const char* keys;
};

TEST_F(AccessiblePlayer, CtrlQAndQuitInTheMenuEndThePlayer)
{
    const QuitCase cases[] = {
        {"Ctrl+Q", "ctrl+q"},
        {"Quit, the menu's last item", "shift+F10 Down Down Down Return"},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startPlayer());
        ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
        ASSERT_TRUE(press(c.keys));
        expectExitedCleanly();
        EXPECT_EQ(log(), "") << "the player complained";
        focusReader.reset();
    }
}

TEST_F(AccessiblePlayer, MinimizeInTheMenuIconifiesTheWindow)
{
    x.forgetWindowManager();
    ChildProcess windowManager({"/usr/bin/openbox", "--sm-disable"}, install.path(), scratch.path() / "openbox.log",
                               {"HOME=" + home.path().string(),
                                "XDG_CONFIG_HOME=" + (home.path() / "config").string()});
    ASSERT_TRUE(eventually([&] { return x.windowManagerRunning(); })) << "openbox did not start";
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_TRUE(eventually([&] { return x.wmState(window) == normalState; }));
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());

    ASSERT_TRUE(press("shift+F10"));
    treeWhen([](const json& t) { return shownPopupMenu(t).is_object(); }, "the menu shows");
    ASSERT_TRUE(press("Down Down Return"));
    EXPECT_TRUE(eventually([&] { return x.wmState(window) == iconicState; }))
        << "WM_STATE " << x.wmState(window).value_or(-1);
    EXPECT_TRUE(player->running());

    player.reset();
    windowManager.stop();
    x.forgetWindowManager();
}

// The ring that Tab draws around a control is seen at a glance: the pixels
// it changes, in the control and just around it, differ from what was there
// before by 3:1 at least, and there are enough of them to go round the
// control. (A faint dashed ring of 30 % grey, the toolkit's own on these
// colours, changes next to none by that much.)
TEST_F(AccessiblePlayer, TheFocusRingStandsOutFromWhatLiesBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_TRUE(xdotool("mousemove --sync 0 0"));  // no control under the pointer
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(focusOn("Ambience"));
    const std::vector<std::string> order = {"Volume",  "Intensity", "Intensity automatic", "Activity",
                                            "Activity automatic", "Stop", "Play", "Status", "Ambience"};
    std::map<std::string, Box> boxes;
    for (const std::string& name : order) {
        const json node = controlNamed(name);
        ASSERT_TRUE(node.is_object());
        boxes[name] = boxOf(node);
    }
    const Point windowAt = x.origin(window), windowSize = x.size(window);

    std::string previous = "Ambience";
    for (const std::string& name : order) {
        SCOPED_TRACE(name);
        const ScreenArea before = x.area(windowAt, windowSize);
        const std::size_t seen = focusEvents().size();
        ASSERT_TRUE(press("Tab"));
        ASSERT_TRUE(eventually([&] { return focusEvents().size() > seen && focusedName() == name; }));
        // Where this control's ring may be and the last one's is not.
        const Box around = boxes[name].grown(3), last = boxes[previous].grown(3);
        const int wanted = boxes[name].width + boxes[name].height;
        int strong = 0;
        const bool drawn = eventually(
            [&] {
                const ScreenArea after = x.area(windowAt, windowSize);
                strong = 0;
                for (int y = around.y; y < around.y + around.height; ++y)
                    for (int x = around.x; x < around.x + around.width; ++x) {
                        const Point p{x, y};
                        if (!last.contains(p) && before.contains(p) &&
                            contrast(before.at(p), after.at(p)) >= 3.0)
                            ++strong;
                    }
                return strong >= wanted;
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(drawn) << strong << " pixels changed by 3:1 or more; " << wanted << " wanted";
        previous = name;
    }
}

// Each check box's frame, at the middle of its left and top sides, stands
// out from the box's grey by 3:1 at least, checked or not.
TEST_F(AccessiblePlayer, CheckBoxesStandOutFromTheirGreyCheckedOrNot)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_TRUE(xdotool("mousemove --sync 0 0"));
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    const std::vector<std::string> boxes = {"Intensity automatic", "Activity automatic"};
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked" : "not checked");
        if (checked) {
            for (const std::string& name : boxes) {
                ASSERT_NO_FATAL_FAILURE(focusOn(name));
                ASSERT_TRUE(press("space"));
            }
        }
        ASSERT_NO_FATAL_FAILURE(focusOn("Play"));  // no ring on the boxes
        treeWhen(
            [&](const json& t) {
                return controlHasState(t, "check box", boxes[0], "checked") == checked &&
                       controlHasState(t, "check box", boxes[1], "checked") == checked;
            },
            "the boxes as wanted");
        for (const std::string& name : boxes) {
            SCOPED_TRACE(name);
            const Box box = boxOf(controlNamed(name));
            const ScreenArea shown = x.area({box.x, box.y}, {box.width, box.height});
            ASSERT_FALSE(shown.colours.empty());
            const Colour grey = commonest(shown);
            // From the box's left edge along its middle to the frame's left
            // side, then down the middle of the frame to its top side.
            const int middle = box.y + box.height / 2;
            int left = box.x;
            while (left < box.x + box.width / 2 && contrast(shown.at({left, middle}), grey) < 1.2)
                ++left;
            ASSERT_LT(left, box.x + box.width / 2) << "no frame on the row";
            int top = box.y;
            while (top < middle && contrast(shown.at({left + 6, top}), grey) < 1.2)
                ++top;
            ASSERT_LT(top, middle) << "no frame in the column";
            EXPECT_GE(contrast(shown.at({left, middle}), grey), 3.0)
                << describe(shown.at({left, middle})) << " on " << describe(grey);
            EXPECT_GE(contrast(shown.at({left + 6, top}), grey), 3.0)
                << describe(shown.at({left + 6, top})) << " on " << describe(grey);
        }
    }
}

// ---------------------------------------------------------------------------
// Settings remembered from one start to the next

TEST_F(AccessiblePlayer, SettingsSetFromTheKeyboardAreThereAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(startPlayer());
    ASSERT_NO_FATAL_FAILURE(takeTheKeyboard());
    ASSERT_NO_FATAL_FAILURE(focusOn("Volume"));
    ASSERT_TRUE(press("Left Left Left Left Left"));
    ASSERT_NO_FATAL_FAILURE(focusOn("Intensity automatic"));
    ASSERT_TRUE(press("space"));
    ASSERT_NO_FATAL_FAILURE(focusOn("Activity"));
    ASSERT_TRUE(press("End"));
    treeWhen(
        [](const json& t) {
            return property(t, "slider", "Volume", "value") == 95.0 &&
                   property(t, "slider", "Activity", "value") == 100.0 &&
                   controlHasState(t, "check box", "Intensity automatic", "checked");
        },
        "the knobs moved and the box is checked");
    ASSERT_TRUE(press("ctrl+q"));
    expectExitedCleanly();

    const std::string saved = readBack(configFile());
    EXPECT_NE(saved.find("InstallDir=" + std::filesystem::path(QUENVALE_PLAYER).parent_path().string() + "\n"),
              std::string::npos)
        << saved;
    for (const char* line : {"MasterVolume=95\n", "Intensity=100\n", "Activity=100\n", "IntensityAuto=1\n",
                             "ActivityAuto=0\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;

    ASSERT_NO_FATAL_FAILURE(startPlayer());
    const json shown = tree();
    EXPECT_EQ(property(shown, "slider", "Volume", "value"), 95.0);
    EXPECT_EQ(property(shown, "slider", "Activity", "value"), 100.0);
    EXPECT_TRUE(controlHasState(shown, "check box", "Intensity automatic", "checked"));
    EXPECT_FALSE(controlHasState(shown, "check box", "Activity automatic", "checked"));
    EXPECT_TRUE(control(shown, "slider", "Intensity").is_object());
    EXPECT_FALSE(controlHasState(shown, "slider", "Intensity", "enabled")) << "the drift has it";
    // The desktop's controls hear the remembered volume.
    mpris::Client bus{scratch.path(), [] {}};
    ASSERT_TRUE(eventually([&] { return bus.nameOwned(); }));
    const mpris::Reply volume = bus.get(mpris::playerInterface, "Volume");
    ASSERT_TRUE(volume.ok) << volume.text;
    EXPECT_DOUBLE_EQ(std::stod(volume.text), 0.95);
    EXPECT_EQ(log(), "") << "the player complained";
}

struct OldFileCase {
    const char* what;
    std::string text;
    double volume, intensity;  // what the sliders start at
};

TEST_F(AccessiblePlayer, AFileFromBeforeOrADamagedOneStartsThePlayerAtWhatItCanRead)
{
    const OldFileCase cases[] = {
        {"from before settings were remembered", "[General]\nInstallDir=/usr/libexec/quenvale\n", 100, 100},
        {"damaged by hand", "[General]\n=\nInstallDir=/x\n[Sound\n[Sound]\nMasterVolume=loud\nIntensity=40\n\x01\x02\n",
         100, 40},
    };
    for (const OldFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        home.write(".Quenvale", c.text);
        ASSERT_NO_FATAL_FAILURE(startPlayer());
        const json shown = tree();
        EXPECT_EQ(property(shown, "slider", "Volume", "value"), c.volume);
        EXPECT_EQ(property(shown, "slider", "Intensity", "value"), c.intensity);
        EXPECT_EQ(property(shown, "slider", "Activity", "value"), 50.0);
        EXPECT_TRUE(control(shown, "check box", "Intensity automatic").is_object());
        EXPECT_FALSE(controlHasState(shown, "check box", "Intensity automatic", "checked"));
        EXPECT_TRUE(player->running());
        player.reset();
    }
}

} // namespace
