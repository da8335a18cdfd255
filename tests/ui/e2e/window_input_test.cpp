// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven by real input through the X server: wxUIActionSimulator
// sends XTEST pointer and key events, exactly as a user's mouse and keyboard
// would arrive, and the test reads the window's state directly.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include <AL/al.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "audio/mix.h"
#include "catalogue/ambience.h"
#include "support/wav_fixture.h"
#include "support/window_fixture.h"

namespace {

const wxString finished = "Finished Loading Audio Data...";

// The popup menus on show, each a GtkMenu in a popup window of its own.
std::vector<GtkWidget*> shownMenus()
{
    std::vector<GtkWidget*> menus;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
        GtkWidget* top = GTK_WIDGET(l->data);
        if (gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_POPUP || !gtk_widget_get_mapped(top))
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
        if (child && GTK_IS_MENU(child))
            menus.push_back(child);
    }
    g_list_free(toplevels);
    return menus;
}

std::vector<GtkWidget*> menuItems(GtkWidget* menu)
{
    std::vector<GtkWidget*> items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l; l = l->next)
        if (GTK_IS_MENU_ITEM(l->data))
            items.push_back(GTK_WIDGET(l->data));
    g_list_free(children);
    return items;
}

std::vector<std::string> itemLabels(GtkWidget* menu)
{
    std::vector<std::string> labels;
    for (GtkWidget* item : menuItems(menu)) {
        const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
        labels.push_back(label ? label : "");
    }
    return labels;
}

// The labels of the checked items.
std::vector<std::string> checkedLabels(GtkWidget* menu)
{
    std::vector<std::string> checked;
    for (GtkWidget* item : menuItems(menu))
        if (GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
            checked.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
    return checked;
}

// The last popup menu on show (the chooser's open list, say), if any.
GtkWidget* openMenu()
{
    const std::vector<GtkWidget*> menus = shownMenus();
    return menus.empty() ? nullptr : menus.back();
}

// The screen centre of item `index` of a menu on show.
wxPoint menuItemCentre(GtkWidget* menu, std::size_t index)
{
    const std::vector<GtkWidget*> items = menuItems(menu);
    if (index >= items.size())
        return wxDefaultPosition;
    GtkWidget* item = items[index];
    GtkWidget* top = gtk_widget_get_toplevel(menu);
    GtkAllocation box;
    gtk_widget_get_allocation(item, &box);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(item, top, box.width / 2, box.height / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    return wxPoint(originX + x, originY + y);
}

// Whether an item of a menu on show has stopped moving (a menu may slide
// into place): `centre` holds its screen centre as last seen.
bool itemSteady(GtkWidget* menu, std::size_t index, wxPoint& centre)
{
    const wxPoint now = menuItemCentre(menu, index);
    const bool steady = now == centre && now != wxDefaultPosition;
    centre = now;
    return steady;
}

// The menu on show whose first item reads `firstLabel`.
GtkWidget* shownMenu(const std::string& firstLabel)
{
    for (GtkWidget* menu : shownMenus()) {
        const std::vector<std::string> labels = itemLabels(menu);
        if (!labels.empty() && labels.front() == firstLabel)
            return menu;
    }
    return nullptr;
}

// Steps run one after another from inside a popup menu's own event loop:
// PopupMenu returns only once its menu has closed, so a test cannot look at
// the menu from its own code. Each step is tried every 10 ms until it says
// it is done. Past the deadline the script fails the test and presses
// Escape until every menu has closed, so a menu that does not do what the
// test expects cannot hang it.
class MenuScript : public wxTimer {
public:
    MenuScript(wxUIActionSimulator& sim, std::vector<std::function<bool()>> steps,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
        : sim(sim), steps(std::move(steps)), deadline(std::chrono::steady_clock::now() + timeout)
    {
        Start(10);
    }
    ~MenuScript() override { Stop(); }

    bool finished() const { return next == steps.size() && !IsRunning(); }

    void Notify() override
    {
        if (busy)
            return;  // a step's own simulated input yields to the event loop
        busy = true;
        if (next < steps.size() && std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "step " << next + 1 << " of the menu script never happened";
            next = steps.size();
        }
        if (next < steps.size()) {
            if (steps[next]())
                ++next;
        } else if (!shownMenus().empty()) {
            sim.Char(WXK_ESCAPE);
        } else {
            Stop();
        }
        busy = false;
    }

private:
    wxUIActionSimulator& sim;
    std::vector<std::function<bool()>> steps;
    std::chrono::steady_clock::time_point deadline;
    std::size_t next = 0;
    bool busy = false;
};

class WindowInput : public WindowTest {
protected:
    wxUIActionSimulator sim;

    void TearDown() override
    {
        sim.MouseUp();
        closeOpenMenus();
        WindowTest::TearDown();
    }

    // Two ambiences; the forest has a looping sound of each mix group and a
    // one-shot.
    void writeInstallation()
    {
        writeStandardPictures();
        install.write("data/descriptor.lst", "Forest:forest.txt\nSea:sea.txt\n");
        install.write("data/forest.txt",
                      "// forest\n"
                      "sounds/wind.wav:true:0:false:true\n"
                      "sounds/birds.wav:false:1:false:true\n"
                      "sounds/crickets.wav:true:2:false:true\n"
                      "sounds/owl.wav:false:0:true:false\n");
        install.write("data/sea.txt", "sounds/waves.wav:true:0:false:true\n");
        for (const char* name : {"wind", "birds", "crickets", "owl", "waves"})
            install.write(std::string("sounds/") + name + ".wav", fixture::wavPcm16Ramps(1, 22050, 4410));
    }

    wxPoint screenPoint(wxWindow* control, wxPoint local) const
    {
        return control->ClientToScreen(local);
    }

    wxPoint centreOf(wxWindow* control) const
    {
        const wxSize size = control->GetSize();
        return control->GetScreenPosition() + wxPoint(size.x / 2, size.y / 2);
    }

    void moveTo(wxPoint screen)
    {
        sim.MouseMove(screen);
        EXPECT_TRUE(waitFor([&] { return wxGetMousePosition() == screen; }));
    }

    void clickAt(wxPoint screen)
    {
        moveTo(screen);
        sim.MouseClick();
        pumpEvents();
    }

    wxString status() const { return window->statusLine->GetValue(); }

    // A right click as the user makes it. On the window's background it
    // opens the popup menu and returns only when the menu has closed.
    void rightClickAt(wxPoint screen)
    {
        moveTo(screen);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        pumpEvents();
    }

    // A drag in the strip that must move the window by its travel: once it
    // has, every event sent before it has been handled.
    void settle()
    {
        const wxPoint before = window->GetPosition();
        const wxPoint press = window->ClientToScreen(wxPoint(120, 12));
        const wxPoint travel(11, 6);
        moveTo(press);
        sim.MouseDown();
        moveTo(press + travel);
        EXPECT_TRUE(waitFor([&] { return window->GetPosition() == before + travel; }))
            << "window at " << window->GetPosition().x << "," << window->GetPosition().y;
        sim.MouseUp();
        EXPECT_TRUE(waitFor([&] { return !window->dragging; }));
    }

    void closeOpenMenus()
    {
        if (!openMenu())
            return;
        sim.Char(WXK_ESCAPE);
        waitFor([] { return openMenu() == nullptr; });
    }

    void expectForestLoaded()
    {
        EXPECT_TRUE(waitFor([this] { return status() == finished; })) << status();
        EXPECT_EQ(chooser()->GetSelection(), 0);
        EXPECT_TRUE(window->engine.loaded);
        EXPECT_TRUE(window->engine.playing);
        ASSERT_EQ(window->engine.sources.size(), 4u);
        ASSERT_EQ(window->engine.soundEntries.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(sourceState(i), AL_PLAYING) << "looping sound " << i;
    }

    ALint sourceState(std::size_t index) const
    {
        ALint state = 0;
        alGetSourcei(window->engine.sources.at(index), AL_SOURCE_STATE, &state);
        return state;
    }
};

TEST_F(WindowInput, ChoosingAnAmbienceWithTheMouseLoadsIt)
{
    writeInstallation();
    openWindow();
    clickAt(centreOf(chooser()));
    GtkWidget* menu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (menu = openMenu()) != nullptr; })) << "the list did not open";
    // The list may still be sliding into place.
    wxPoint item;
    ASSERT_TRUE(waitFor([&] { return itemSteady(menu, 0, item); }));
    clickAt(item);
    expectForestLoaded();
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(WindowInput, ChoosingAnAmbienceWithTheKeyboardLoadsIt)
{
    writeInstallation();
    openWindow();
    moveTo(window->ClientToScreen(wxPoint(20, 100)));
    chooser()->SetFocus();
    ASSERT_TRUE(waitFor([this] { return wxWindow::FindFocus() == chooser(); }));
    sim.Char(WXK_DOWN);
    expectForestLoaded();

    // The next one replaces it.
    sim.Char(WXK_DOWN);
    EXPECT_TRUE(waitFor([this] { return chooser()->GetSelection() == 1 && status() == finished; }))
        << status();
    EXPECT_EQ(window->engine.sources.size(), 1u);
}

TEST_F(WindowInput, StopAndPlayButtons)
{
    writeInstallation();
    openWindow();
    wxWindow* play = window->FindWindow(ID_PLAY_BUTTON);
    wxWindow* stop = window->FindWindow(ID_STOP_BUTTON);

    clickAt(centreOf(play));
    EXPECT_TRUE(waitFor([this] { return status() == "Nothing to Play"; })) << status();
    EXPECT_FALSE(window->engine.playing);

    choose(0);
    expectForestLoaded();
    clickAt(centreOf(play));
    EXPECT_TRUE(waitFor([this] { return status() == "Already Playing"; })) << status();

    clickAt(centreOf(stop));
    EXPECT_TRUE(waitFor([this] { return status() == "Stopped"; })) << status();
    EXPECT_FALSE(window->engine.playing);
    EXPECT_FALSE(window->engine.oneShotsArmed);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sourceState(i), AL_STOPPED) << "looping sound " << i;
    EXPECT_NE(sourceState(3), AL_PLAYING) << "the one-shot";

    clickAt(centreOf(play));
    EXPECT_TRUE(waitFor([this] { return window->engine.playing; }));
    EXPECT_EQ(status(), "Playing");
    EXPECT_TRUE(window->engine.oneShotsArmed);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sourceState(i), AL_PLAYING) << "looping sound " << i;
    EXPECT_NE(sourceState(3), AL_PLAYING) << "the one-shot waits for its turn";
}

// What each slider's handler does, read back from OpenAL.
struct SliderCase {
    const char* what;
    int id;
    std::function<bool(SorellanWindow*)> handled;  // the handler's effect matches the slider
};

float gainOf(SorellanWindow* w, int index)
{
    return w->getVoiceGain(index);
}

bool mixMatches(SorellanWindow* w, std::initializer_list<int> indices)
{
    const float intensity = sliderValue(w->intensitySlider->GetValue());
    const float activity = sliderValue(w->activitySlider->GetValue());
    for (int i : indices) {
        const SoundEntry& e = w->engine.soundEntries[static_cast<std::size_t>(i)];
        if (std::abs(gainOf(w, i) - mixGain(e.followsIntensity, intensity, e.mixGroup, activity)) > 1e-4f)
            return false;
    }
    return true;
}

TEST_F(WindowInput, SlidersFollowThePointerAndTheKeysAndTheirHandlersRun)
{
    writeInstallation();
    openWindow();
    choose(0);
    expectForestLoaded();

    const SliderCase cases[] = {
        {"master volume", ID_MASTER_SLIDER,
         [](SorellanWindow* w) {
             ALfloat gain = -1;
             alGetListenerf(AL_GAIN, &gain);
             return std::abs(gain - sliderValue(w->masterSlider->GetValue())) < 1e-4f;
         }},
        {"intensity", ID_INTENSITY_SLIDER, [](SorellanWindow* w) { return mixMatches(w, {0, 2}); }},
        {"activity", ID_ACTIVITY_SLIDER, [](SorellanWindow* w) { return mixMatches(w, {1, 2}); }},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* slider = wxDynamicCast(window->FindWindow(c.id), wxSlider);
        ASSERT_NE(slider, nullptr);
        const int start = slider->GetValue();

        // Dragged to the far left.
        moveTo(centreOf(slider));
        sim.MouseDown();
        moveTo(screenPoint(slider, wxPoint(-40, slider->GetSize().y / 2)));
        sim.MouseUp();
        EXPECT_TRUE(waitFor([&] { return slider->GetValue() == 0; })) << slider->GetValue();
        EXPECT_TRUE(waitFor([&] { return c.handled(window); }));

        // Keys: End to the top, then a step back.
        EXPECT_TRUE(waitFor([&] { return wxWindow::FindFocus() == slider; }));
        sim.Char(WXK_END);
        EXPECT_TRUE(waitFor([&] { return slider->GetValue() == 100; })) << slider->GetValue();
        EXPECT_TRUE(waitFor([&] { return c.handled(window); }));
        sim.Char(WXK_LEFT);
        EXPECT_TRUE(waitFor([&] { return slider->GetValue() > 0 && slider->GetValue() < 100; }))
            << slider->GetValue();
        EXPECT_TRUE(waitFor([&] { return c.handled(window); }));

        slider->SetValue(start);
    }
    EXPECT_FALSE(window->dragging);
}

TEST_F(WindowInput, PressesOnControlsNeverMoveTheWindowNorHitTheSpots)
{
    writeInstallation();
    openWindow();
    const struct {
        const char* what;
        int id;
    } controls[] = {
        {"chooser", ID_AMBIENCE_CHOOSER},     {"master", ID_MASTER_SLIDER},
        {"intensity", ID_INTENSITY_SLIDER},   {"intensity auto", ID_INTENSITY_AUTO},
        {"activity", ID_ACTIVITY_SLIDER},     {"activity auto", ID_ACTIVITY_AUTO},
        {"stop", ID_STOP_BUTTON},             {"play", ID_PLAY_BUTTON},
        {"picture", wxID_STATIC},             {"status line", ID_STATUS_LINE},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        wxWindow* control = window->FindWindow(c.id);
        ASSERT_NE(control, nullptr);
        const wxPoint before = window->GetPosition();
        // Near the control's own top left corner, where its coordinates would
        // fall in the window's strip.
        moveTo(screenPoint(control, wxPoint(3, 3)));
        sim.MouseDown();
        moveTo(screenPoint(control, wxPoint(43, 33)));
        EXPECT_FALSE(window->dragging);
        sim.MouseUp();
        pumpEvents();
        closeOpenMenus();
        EXPECT_EQ(window->GetPosition(), before);
        settle();
        EXPECT_EQ(window->GetPosition(), before + wxPoint(11, 6)) << "only the strip drag moved it";
        EXPECT_TRUE(window->IsShown());
        EXPECT_FALSE(window->IsIconized());
    }
}

TEST_F(WindowInput, RightClickOnTheBackgroundOpensTheSleepTimerMenu)
{
    writeInstallation();
    openWindow();
    window->tickTimer->Stop();  // the timer's count is the test's
    const wxPoint background = window->ClientToScreen(wxPoint(20, 100));
    const std::vector<std::string> sleepLabels{"Off", "15 minutes", "30 minutes", "1 hour", "2 hours"};

    // With the keys: down to "Sleep timer", right into its submenu, down to
    // "15 minutes", Return.
    std::vector<std::string> menuLabels, labels, checked;
    {
        MenuScript script(sim, {
            [&] {
                GtkWidget* menu = shownMenu("Sleep timer");
                if (!menu)
                    return false;
                menuLabels = itemLabels(menu);
                sim.Char(WXK_DOWN);
                sim.Char(WXK_RIGHT);
                return true;
            },
            [&] {
                GtkWidget* menu = shownMenu("Off");
                if (!menu)
                    return false;
                labels = itemLabels(menu);
                checked = checkedLabels(menu);
                sim.Char(WXK_DOWN);
                sim.Char(WXK_RETURN);
                return true;
            },
        });
        rightClickAt(background);
        EXPECT_TRUE(waitFor([&] { return script.finished(); }));
    }
    EXPECT_EQ(menuLabels, (std::vector<std::string>{"Sleep timer", "", "Minimize", "Quit"}));
    EXPECT_EQ(labels, sleepLabels);
    EXPECT_EQ(checked, (std::vector<std::string>{"Off"}));
    EXPECT_TRUE(waitFor([] { return shownMenus().empty(); }));
    EXPECT_EQ(status(), "Sleep in 15 minutes");
    EXPECT_EQ(window->engine.sleepTicksLeft, 15u * 600);

    // With the pointer: resting on "Sleep timer" opens its submenu, where
    // the active choice is checked and choosing it again restarts the timer.
    for (int i = 0; i < 100; ++i)
        window->engine.tick();
    ASSERT_EQ(window->engine.sleepTicksLeft, 15u * 600 - 100);
    checked.clear();
    {
        wxPoint sleepItem, fifteenItem;
        MenuScript script(sim, {
            [&] {
                GtkWidget* menu = shownMenu("Sleep timer");
                if (menu && itemSteady(menu, 0, sleepItem))
                    sim.MouseMove(sleepItem);
                return shownMenu("Off") != nullptr;
            },
            [&] {
                if (shownMenus().empty())
                    return true;  // closed by the choice
                GtkWidget* menu = shownMenu("Off");
                if (!menu)
                    return false;
                checked = checkedLabels(menu);
                if (itemSteady(menu, 1, fifteenItem)) {
                    sim.MouseMove(fifteenItem);
                    sim.MouseClick();
                }
                return false;
            },
        });
        rightClickAt(background);
        EXPECT_TRUE(waitFor([&] { return script.finished(); }));
    }
    EXPECT_EQ(checked, (std::vector<std::string>{"15 minutes"}));
    EXPECT_EQ(window->engine.sleepTicksLeft, 15u * 600) << "restarted";
    EXPECT_EQ(status(), "Sleep in 15 minutes");

    // "Off", the first item of the submenu, cancels it.
    {
        MenuScript script(sim, {
            [&] {
                if (!shownMenu("Sleep timer"))
                    return false;
                sim.Char(WXK_DOWN);
                sim.Char(WXK_RIGHT);
                return true;
            },
            [&] {
                if (!shownMenu("Off"))
                    return false;
                sim.Char(WXK_RETURN);
                return true;
            },
        });
        rightClickAt(background);
        EXPECT_TRUE(waitFor([&] { return script.finished(); }));
    }
    EXPECT_EQ(status(), "Sleep timer off");
    EXPECT_FALSE(window->engine.sleepTimerRunning());
}

TEST_F(WindowInput, OnlyTheBackgroundOpensTheMenuOnARightClick)
{
    writeInstallation();
    openWindow();
    // How often the window's menu has opened; each time it is closed again.
    // The watch runs for the whole test.
    int opened = 0;
    bool showing = false;
    MenuScript watch(sim, {[&] {
        const bool shown = shownMenu("Sleep timer") != nullptr;
        if (shown && !showing) {
            ++opened;
            sim.Char(WXK_ESCAPE);
        }
        showing = shown;
        return false;
    }}, std::chrono::hours(1));

    // The background, in the drag strip too.
    for (const wxPoint at : {wxPoint(20, 100), wxPoint(120, 12), wxPoint(380, 290)}) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        opened = 0;
        rightClickAt(window->ClientToScreen(at));
        EXPECT_TRUE(waitFor([&] { return opened == 1 && shownMenus().empty(); })) << opened;
        EXPECT_FALSE(window->dragging);
    }

    // A right click soon after the one before (toolkits make a double click
    // of the two) opens it again.
    opened = 0;
    const wxPoint twice = window->ClientToScreen(wxPoint(60, 140));
    rightClickAt(twice);
    rightClickAt(twice);
    EXPECT_TRUE(waitFor([&] { return opened == 2 && shownMenus().empty(); })) << opened;

    // The controls: each click is followed by one on the background, and once
    // that one's menu has come and gone, the control's click has been
    // handled too.
    const struct {
        const char* what;
        int id;
        bool ownMenu;  // the control's own context menu opens instead
    } controls[] = {
        {"chooser", ID_AMBIENCE_CHOOSER, false},   {"master", ID_MASTER_SLIDER, false},
        {"intensity", ID_INTENSITY_SLIDER, false}, {"intensity auto", ID_INTENSITY_AUTO, false},
        {"activity", ID_ACTIVITY_SLIDER, false},   {"activity auto", ID_ACTIVITY_AUTO, false},
        {"stop", ID_STOP_BUTTON, false},           {"play", ID_PLAY_BUTTON, false},
        {"picture", wxID_STATIC, false},           {"status line", ID_STATUS_LINE, true},
    };
    const wxPoint background = window->ClientToScreen(wxPoint(20, 100));
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        wxWindow* control = window->FindWindow(c.id);
        ASSERT_NE(control, nullptr);
        opened = 0;
        rightClickAt(centreOf(control));
        if (c.ownMenu) {
            EXPECT_TRUE(waitFor([] { return !shownMenus().empty(); })) << "its own menu";
            closeOpenMenus();
        }
        rightClickAt(background);
        EXPECT_TRUE(waitFor([&] { return opened >= 1 && shownMenus().empty(); }));
        EXPECT_EQ(opened, 1) << "the control's click opened the window's menu";
    }
    EXPECT_FALSE(window->dragging);
    EXPECT_TRUE(window->IsShown());
}

} // namespace
