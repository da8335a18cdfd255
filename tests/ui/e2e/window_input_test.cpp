// The main window driven by real input through the X server: wxUIActionSimulator
// sends XTEST pointer and key events, exactly as a user's mouse and keyboard
// would arrive, and the test reads the window's state directly.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <AL/al.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "audio/mix.h"
#include "catalogue/ambience.h"
#include "support/wav_fixture.h"
#include "support/window_fixture.h"

namespace {

const wxString finished = "Finished Loading Audio Data...";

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

    // The chooser's open list, if one is showing.
    static GtkWidget* openMenu()
    {
        GtkWidget* found = nullptr;
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* l = toplevels; l; l = l->next) {
            GtkWidget* top = GTK_WIDGET(l->data);
            if (gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_POPUP || !gtk_widget_get_mapped(top))
                continue;
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
            if (child && GTK_IS_MENU(child))
                found = child;
        }
        g_list_free(toplevels);
        return found;
    }

    void closeOpenMenus()
    {
        if (!openMenu())
            return;
        sim.Char(WXK_ESCAPE);
        waitFor([] { return openMenu() == nullptr; });
    }

    // The screen centre of item `index` of an open menu.
    static wxPoint menuItemCentre(GtkWidget* menu, int index)
    {
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        GtkWidget* item = GTK_WIDGET(g_list_nth_data(items, static_cast<guint>(index)));
        g_list_free(items);
        if (!item)
            return wxDefaultPosition;
        GtkWidget* top = gtk_widget_get_toplevel(menu);
        GtkAllocation box;
        gtk_widget_get_allocation(item, &box);
        int x = 0, y = 0, originX = 0, originY = 0;
        gtk_widget_translate_coordinates(item, top, box.width / 2, box.height / 2, &x, &y);
        gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
        return wxPoint(originX + x, originY + y);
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
    ASSERT_TRUE(waitFor([&] {
        const wxPoint now = menuItemCentre(menu, 0);
        const bool still = now == item;
        item = now;
        return still && now != wxDefaultPosition;
    }));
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

} // namespace
