// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "support/window_fixture.h"

namespace {
// One row of the layout test's table, found in the window by its id. A null tooltip is itself
// checked, so the control must have none, while an unset background leaves the colour unchecked.
struct ControlCase {
    const char* what;
    int id;
    wxClassInfo* classInfo;
    // The top left corner in the parent window's coordinates, matched with some slack and not to
    // the pixel.
    wxPoint designed;
    const char* tooltip;  // nullptr: none
    wxColour background;  // wxNullColour: not set
};

// Adds nothing to WindowTest; the installed files, the window and the helpers the tests call all
// come from there.
class WindowLayout : public WindowTest {};

// What the display shows of a control, read back from the X server's
// screen. (A wxScreenDC on GTK 3 gives what was there when it was made.)
wxImage onScreen(wxWindow* control)
{
    // Screen coordinates, because the shot is taken from the root window; GetRect would count from
    // the parent's corner.
    const wxRect area = control->GetScreenRect();
    // The pixbuf returned is the caller's own and has to be released below.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y,
                                                 area.width, area.height);
    // The caller gets an invalid image, which IsOk tells apart from a black one.
    if (!shot)
        return wxImage();
    wxImage image(area.width, area.height);
    // Rows may be padded and a pixel may carry a fourth, alpha byte, so offsets must use both
    // numbers. With 4 channels and a stride of 1600, pixel (2, 1) starts at byte 1608.
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    }
    // The pixels belong to the pixbuf, so it may go only after the last one is copied.
    g_object_unref(shot);
    return image;
}

// How a slider stands out from the grey behind it. A pixel stands out when
// a channel differs from the background by 24 or more, and is an edge at 56.
struct SliderLook {
    // A gap of even one pixel ends a run, so this measures an unbroken track, not the sum of its
    // pieces.
    int trackRun = 0;      // the longest run across, in any row, of pixels that stand out
    int knobHeight = 0;    // the tallest run down, in any column
    int edges = 0;         // pixels that are edges
    // Stays 0 when nothing stands out; otherwise it is at least 24, the least difference that
    // counts.
    double contrast = 0;   // the mean difference of the pixels that stand out
};

// Goes over the image twice: by rows for the run across, the edges and the contrast, then by
// columns for the run down. Every measure is a distance from the given background, so it must be
// the colour really behind the slider.
SliderLook lookOf(const wxImage& image, const wxColour& background)
{
    // The largest difference of the three channels, not their sum. On grey 192, a pixel of (150,
    // 192, 192) gives 42, which stands out but is no edge.
    const auto difference = [&](int x, int y) {
        return std::max({std::abs(image.GetRed(x, y) - background.Red()),
                         std::abs(image.GetGreen(x, y) - background.Green()),
                         std::abs(image.GetBlue(x, y) - background.Blue())});
    };
    SliderLook look;
    long standingOut = 0, sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        int run = 0;
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int d = difference(x, y);
            // Differences of 30, 40, 10 and 50 give runs of 1, 2, 0 and 1, so the longest is 2.
            run = d >= 24 ? run + 1 : 0;
            look.trackRun = std::max(look.trackRun, run);
            look.edges += d >= 56 ? 1 : 0;
            if (d >= 24) {
                ++standingOut;
                sum += d;
            }
        }
    }
    // The run down needs a pass of its own, since it has to start from 0 at the top of each
    // column.
    for (int x = 0; x < image.GetWidth(); ++x) {
        int run = 0;
        for (int y = 0; y < image.GetHeight(); ++y) {
            run = difference(x, y) >= 24 ? run + 1 : 0;
            look.knobHeight = std::max(look.knobHeight, run);
        }
    }
    // With no pixel standing out the division would be by zero.
    look.contrast = standingOut ? static_cast<double>(sum) / static_cast<double>(standingOut) : 0.0;
    return look;
}

// Waits until what the display shows of a control has stopped changing (the
// theme eases between states) and differs from `before`; returns it.
wxImage settledLook(wxWindow* control, const wxImage& before)
{
    using Clock = std::chrono::steady_clock;
    // Sizes come first: std::equal reads as many bytes from b as a holds, three for each pixel,
    // and would run past the end of a smaller image.
    const auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize()
            && std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    };
    wxImage last = onScreen(control);
    // Counting from now means that even a control that never changes is watched for over 300 ms
    // before it passes as settled.
    Clock::time_point changed = Clock::now();
    // The result of the wait is not used. If it gives up, the last shot is returned all the same,
    // and the caller's own checks have to tell.
    waitFor([&] {
        const wxImage now = onScreen(control);
        if (!same(now, last)) {
            last = now;
            changed = Clock::now();
        }
        // Quiet alone is not enough, as the theme may not have begun to change yet. With an image
        // in `before` and changes seen at 100 and 180 ms, the look settles at the first check past
        // 480 ms. An invalid `before` leaves only the quiet to wait for.
        return (!before.IsOk() || !same(last, before)) && Clock::now() - changed > std::chrono::milliseconds(300);
    });
    return last;
}

TEST_F(WindowLayout, FixedFramelessCentredWindow)
{
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    writeStandardPictures();
    openWindow();

    EXPECT_EQ(window->GetSize(), wxSize(402, 302));
    EXPECT_EQ(window->GetClientSize(), wxSize(402, 302)) << "no frame, no title bar";
    EXPECT_EQ(window->GetId(), ID_MAIN_WINDOW);
    EXPECT_EQ(window->GetTitle(), "Quenvale 1.01");
    // The mask keeps only the frame and title bar bits; other style bits may be set without
    // failing this.
    EXPECT_EQ(window->GetWindowStyleFlag() & (wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU |
                                               wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
              0);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // On a 1280 by 1024 display this gives (439, 361); the checks below allow one pixel either
    // way.
    const wxPoint centred((screen.width - 402) / 2, (screen.height - 302) / 2);
    EXPECT_LE(std::abs(window->GetPosition().x - centred.x), 1);
    EXPECT_LE(std::abs(window->GetPosition().y - centred.y), 1);
}

TEST_F(WindowLayout, EveryControlWhereTheWindowPutsIt)
{
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    writeStandardPictures();
    openWindow();
    // The status line growing past 10 pixels is taken as the sign that the controls have their
    // sizes; rectangles read before that could be wrong.
    waitFor([this] { return window->FindWindow(ID_STATUS_LINE)->GetSize().y > 10; });

    const wxColour grey(192, 192, 192), teal(163, 206, 209), button(185, 209, 215);
    // The designed corners are measured against a window of 402 by 302, the size of the rectangle
    // the controls must stay inside.
    const ControlCase cases[] = {
        {"chooser", ID_AMBIENCE_CHOOSER, wxCLASSINFO(wxChoice), {174, 42},
         "Choose an Ambience to listen to here", teal},
        {"master", ID_MASTER_SLIDER, wxCLASSINFO(wxSlider), {176, 64}, "Master Volume", grey},
        {"intensity", ID_INTENSITY_SLIDER, wxCLASSINFO(wxSlider), {176, 90}, "Intensity", grey},
        {"intensity auto", ID_INTENSITY_AUTO, wxCLASSINFO(wxCheckBox), {329, 95}, nullptr, grey},
        {"activity", ID_ACTIVITY_SLIDER, wxCLASSINFO(wxSlider), {176, 115}, "Activity", grey},
        {"activity auto", ID_ACTIVITY_AUTO, wxCLASSINFO(wxCheckBox), {329, 117}, nullptr, grey},
        {"stop", ID_STOP_BUTTON, wxCLASSINFO(wxBitmapButton), {51, 177}, "Stop", button},
        {"picture", wxID_STATIC, wxCLASSINFO(wxStaticBitmap), {99, 143}, nullptr, wxNullColour},
        {"play", ID_PLAY_BUTTON, wxCLASSINFO(wxBitmapButton), {309, 177}, "Play", button},
        {"status", ID_STATUS_LINE, wxCLASSINFO(wxTextCtrl), {75, 254}, nullptr, teal},
    };
    const wxRect inside(0, 0, 402, 302);
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        wxWindow* control = window->FindWindow(c.id);
        // An assertion that ends the test, because all that follows goes through this pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->IsKindOf(c.classInfo)) << control->GetClassInfo()->GetClassName();
        EXPECT_EQ(control->GetParent(), window);
        EXPECT_TRUE(control->IsShown());
        EXPECT_TRUE(control->IsEnabled());
        const wxRect rect = control->GetRect();
        // The whole rectangle has to fit, not just its corner, so a control that grows over the
        // window's edge fails here.
        EXPECT_TRUE(inside.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x"
                                           << rect.height;
        // The chooser, designed at x 174, may thus stand anywhere from 158 to 190.
        EXPECT_LE(std::abs(rect.x - c.designed.x), 16) << "x " << rect.x;
        EXPECT_LE(std::abs(rect.y - c.designed.y), 16) << "y " << rect.y;
        if (c.tooltip) {
            ASSERT_NE(control->GetToolTip(), nullptr);
            EXPECT_EQ(control->GetToolTip()->GetTip(), c.tooltip);
        } else {
            EXPECT_EQ(control->GetToolTip(), nullptr);
        }
        if (c.background.IsOk()) {
            EXPECT_EQ(control->GetBackgroundColour(), c.background);
        }
    }
    for (int id : {ID_STOP_BUTTON, ID_PLAY_BUTTON})
        EXPECT_EQ(window->FindWindow(id)->GetForegroundColour(), button);
    for (int id : {ID_INTENSITY_AUTO, ID_ACTIVITY_AUTO})
        EXPECT_EQ(wxDynamicCast(window->FindWindow(id), wxCheckBox)->GetLabel(), "auto");
    EXPECT_EQ(window->FindWindow(wxID_STATIC)->GetSize(), wxSize(200, 106));

    // The status text fits its line: the field is at least as tall as a line of text.
    wxTextCtrl* status = window->statusLine;
    EXPECT_GE(status->GetClientSize().y, status->GetCharHeight());
    EXPECT_GE(status->GetSize().x, 250);
}

TEST_F(WindowLayout, StartingState)
{
    // Line ends of both kinds, an empty line and a last line with no end at all. Three entries
    // must come of it, and no carriage return may stay on a file name.
    install.write("data/descriptor.lst", "Forest:forest.txt\r\n\r\nSea:sea.txt\r\nMeadow:meadow.txt");
    writeStandardPictures();
    openWindow();

    EXPECT_EQ(window->masterSlider->GetValue(), 100);
    EXPECT_EQ(window->intensitySlider->GetValue(), 100);
    EXPECT_EQ(window->activitySlider->GetValue(), 50);
    for (wxSlider* slider : {window->masterSlider, window->intensitySlider, window->activitySlider}) {
        EXPECT_EQ(slider->GetMin(), 0);
        EXPECT_EQ(slider->GetMax(), 100);
    }
    EXPECT_FALSE(window->intensityAutoBox->GetValue());
    EXPECT_FALSE(window->activityAutoBox->GetValue());
    EXPECT_FALSE(window->engine.intensityAuto);
    EXPECT_FALSE(window->engine.activityAuto);
    EXPECT_FALSE(window->engine.playing);
    EXPECT_FALSE(window->engine.loaded);
    EXPECT_FALSE(window->engine.oneShotsArmed);
    EXPECT_FALSE(window->dragging);
    EXPECT_EQ(window->statusLine->GetValue(), "Status...");
    EXPECT_TRUE(window->engine.buffers.empty());
    EXPECT_TRUE(window->engine.sources.empty());

    wxChoice* choice = chooser();
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetString(0), "Forest");
    EXPECT_EQ(choice->GetString(1), "Sea");
    EXPECT_EQ(choice->GetString(2), "Meadow");
    // Filling the chooser must not choose an entry, which fits the engine having nothing loaded.
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    // The files stand in the order of the chooser's entries, so an entry's index finds its file.
    EXPECT_EQ(window->ambienceFiles, (std::vector<std::string>{"forest.txt", "sea.txt", "meadow.txt"}));

    const wxBitmap shown = window->pictureBitmap->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetSize(), wxSize(200, 106));
    EXPECT_TRUE(window->engine.audioDevice.isOpen());
}

TEST_F(WindowLayout, TickTimerRunsEveryHundredMilliseconds)
{
    writeStandardPictures();
    openWindow();
    ASSERT_NE(window->tickTimer, nullptr);
    EXPECT_TRUE(window->tickTimer->IsRunning());
    EXPECT_FALSE(window->tickTimer->IsOneShot());
    EXPECT_EQ(window->tickTimer->GetInterval(), 100);
    EXPECT_EQ(window->tickTimer->GetId(), ID_TICK_TIMER);
    // Ticks may already have run while the window opened, so the count is compared with this and
    // not with 0.
    const std::uint32_t start = window->engine.tickCount;
    // A running timer alone does not show that its events arrive; three more ticks, some 300 ms,
    // show that they reach the engine.
    EXPECT_TRUE(waitFor([&] { return window->engine.tickCount >= start + 3; }));
    EXPECT_FALSE(window->engine.playing) << "ticks run while nothing plays";
}

TEST_F(WindowLayout, UnicodeAndEightBitNames)
{
    // UTF-8 names show as such; other bytes show as Latin-1 and the file
    // name keeps its bytes.
    install.write("data/descriptor.lst", "F\xC3\xB6rst:f\xC3\xB6rst.txt\nFor\xEAt:for\xEAt.txt\n");
    openWindow();
    EXPECT_EQ(chooser()->GetString(0), wxString::FromUTF8("F\xC3\xB6rst"));
    // The byte EA would begin a three-byte UTF-8 character, but the t after it cannot continue
    // one, so this name is not UTF-8. The name before it still shows as UTF-8, so the choice is
    // made for each name and not for the whole file.
    EXPECT_EQ(chooser()->GetString(1), wxString(L"For\u00EAt"));
    EXPECT_EQ(window->ambienceFiles[1], "for\xEAt.txt");
}

// The chooser's menu, which a click or a key opens, holds an item for every
// ambience once the window shows, and choosing one there chooses it.
TEST_F(WindowLayout, TheChoosersMenuHoldsEveryAmbienceOnceTheWindowShows)
{
    constexpr int count = 500;
    std::string catalogue;
    // Names count from 1 and menu items from 0: item i is "Ambience i+1".
    for (int i = 1; i <= count; ++i)
        catalogue += "Ambience " + std::to_string(i) + ":quiet.txt\n";
    install.write("data/descriptor.lst", catalogue);
    // All the entries share this empty file, so the one chosen below finds its file but no sounds
    // in it.
    install.write("data/quiet.txt", "");
    openWindow();
    GtkWidget* combo = chooser()->GetHandle();
    const auto menuItems = [combo] {
        std::vector<GtkWidget*> items;
        // GTK owns this list of menus, so it is only walked. The list of children is a copy for
        // the caller, who frees the list but not the widgets in it.
        for (GList* menu = gtk_menu_get_for_attach_widget(combo); menu; menu = menu->next) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(menu->data));
            for (GList* child = children; child; child = child->next)
                if (GTK_IS_MENU_ITEM(child->data))
                    items.push_back(GTK_WIDGET(child->data));
            g_list_free(children);
        }
        return items;
    };
    // The menu is read anew at each check, as items may come after the window shows. The count
    // must match exactly, so an item added twice fails too.
    ASSERT_TRUE(waitFor([&] { return menuItems().size() == static_cast<std::size_t>(count); }))
        << menuItems().size() << " items in the menu";
    EXPECT_EQ(chooser()->GetSelection(), wxNOT_FOUND);

    // Item 498, the last but one, whose name is "Ambience 499"; an item far down the menu shows
    // that late ones work as well.
    gtk_menu_item_activate(GTK_MENU_ITEM(menuItems()[count - 2]));
    pumpEvents();
    EXPECT_EQ(chooser()->GetSelection(), count - 2);
    EXPECT_EQ(chooser()->GetStringSelection(), "Ambience " + std::to_string(count - 1));
}

TEST_F(WindowLayout, MissingFilesDoNotStopStartUp)
{
    // Nothing installed: no catalogue, no pictures. A dialog would fail the
    // test through the assert handler or block it; the log goes to stderr.
    testing::internal::CaptureStderr();
    openWindow();
    pumpEvents();
    // Refresh only marks the window as needing paint and Update paints it now, so painting without
    // pictures is tried while the log is still captured.
    window->Refresh();
    window->Update();
    pumpEvents();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(chooser()->GetCount(), 0u);
    EXPECT_TRUE(window->engine.audioDevice.isOpen());
    // Each path has to appear in the log as written here, the leading "./" of the last one
    // included.
    for (const char* path : {"data/descriptor.lst", "images/stopbutton.jpg", "images/playbutton.jpg",
                             "images/ulbrin.jpg", "./images/ocean_image.jpg"})
        EXPECT_NE(log.find(path), std::string::npos) << path << " not in:\n" << log;
    // Either no bitmap or one no wider than a pixel counts as showing nothing.
    EXPECT_FALSE(window->pictureBitmap->GetBitmap().IsOk() &&
                 window->pictureBitmap->GetBitmap().GetWidth() > 1);
    // The buttons show plain faces, one unlike the other, so they can be found.
    const auto face = [this](int id) {
        return wxDynamicCast(window->FindWindow(id), wxBitmapButton)->GetBitmapLabel().ConvertToImage();
    };
    const wxImage play = face(ID_PLAY_BUTTON), stop = face(ID_STOP_BUTTON);
    EXPECT_EQ(play.GetSize(), wxSize(32, 32));
    EXPECT_EQ(stop.GetSize(), wxSize(32, 32));
    // Compares all 3072 bytes, 3 for each of 32 by 32 pixels; one that differs is enough.
    EXPECT_FALSE(std::equal(play.GetData(), play.GetData() + 3 * 32 * 32, stop.GetData()));
}

// Without ambiences the chooser is as tall as with them, so every control
// keeps its place on the background's marks.
TEST_F(WindowLayout, EmptyOrMissingCatalogueKeepsEveryControlInPlace)
{
    const int ids[] = {ID_AMBIENCE_CHOOSER, ID_MASTER_SLIDER, ID_INTENSITY_SLIDER, ID_INTENSITY_AUTO,
                       ID_ACTIVITY_SLIDER,  ID_ACTIVITY_AUTO, ID_STOP_BUTTON,      wxID_STATIC,
                       ID_PLAY_BUTTON,      ID_STATUS_LINE};
    writeStandardPictures();
    // Takes the window by reference, so the same function measures each window opened later.
    const auto rects = [&] {
        std::vector<wxRect> placed;
        for (int id : ids)
            placed.push_back(window->FindWindow(id)->GetRect());
        return placed;
    };
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    openWindow();
    const std::vector<wxRect> withAmbiences = rects();
    // The measured rectangles are copies and outlive this window, which closes before the next one
    // opens.
    closeWindow();

    const struct {
        const char* what;
        const char* catalogue;  // nullptr: no file
    } cases[] = {{"no catalogue", nullptr}, {"an empty catalogue", ""}, {"only empty lines", "\n\r\n\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there is no error, so this also serves the case after the
        // one that leaves no file.
        std::filesystem::remove(install.path() / "data/descriptor.lst");
        if (c.catalogue)
            install.write("data/descriptor.lst", c.catalogue);
        // Silences the log until the end of this turn of the loop, so it has to be made before the
        // window opens.
        wxLogNull quiet;  // the missing file's log line
        openWindow();
        EXPECT_EQ(chooser()->GetCount(), 0u);
        EXPECT_EQ(chooser()->GetSelection(), wxNOT_FOUND);
        const std::vector<wxRect> placed = rects();
        // Exact equality here, with no slack: a chooser even one pixel shorter that moved the
        // others would fail.
        for (std::size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(placed[i], withAmbiences[i]) << "control " << ids[i];
        closeWindow();
    }
}

TEST_F(WindowLayout, PictureThatIsNotAJpegShowsNothing)
{
    writeStandardPictures();
    // The file is there and has the right name, so this tests a failed decoding and not a missing
    // file.
    install.write("images/ulbrin.jpg", "GIF89a not really");
    testing::internal::CaptureStderr();
    openWindow();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(window->currentPicture.IsOk());
    EXPECT_NE(log.find("images/ulbrin.jpg"), std::string::npos) << log;
}

TEST_F(WindowLayout, SetStatusShowsTheTextAtOnce)
{
    openWindow();
    // No events are pumped before the text is read back, so setStatus has to change the control
    // itself and not leave it for later.
    window->setStatus("Stopped");
    EXPECT_EQ(window->statusLine->GetValue(), "Stopped");
    window->setStatus("3 of 12 loaded...");
    EXPECT_EQ(window->statusLine->GetValue(), "3 of 12 loaded...");
}

TEST_F(WindowLayout, DisabledSliderKeepsAPlainTrackAndKnob)
{
    // A slider whose auto box is checked is disabled, and the drift moves its
    // knob for the person to see: on the grey of the controls its track and
    // knob stay plain to see, only paler than when it is enabled.
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    writeStandardPictures();
    openWindow();
    const wxColour grey(192, 192, 192);
    const struct {
        const char* what;
        wxSlider* slider;
        wxCheckBox* box;
        int id;
        int value;
    } cases[] = {
        {"intensity", window->intensitySlider, window->intensityAutoBox, ID_INTENSITY_AUTO, 70},
        {"activity", window->activitySlider, window->activityAutoBox, ID_ACTIVITY_AUTO, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.slider->SetValue(c.value);
        // The looks are measured against this grey; on another background nearly every pixel could
        // stand out and the numbers would mean nothing.
        ASSERT_EQ(c.slider->GetBackgroundColour(), grey);
        // There is no earlier look to differ from yet, so an invalid image is passed and only the
        // quiet is waited for.
        const wxImage enabledImage = settledLook(c.slider, wxImage());
        const SliderLook enabled = lookOf(enabledImage, grey);

        // SetValue sends no event, so the one a click would send is built by hand and given to the
        // window, which then disables the slider.
        c.box->SetValue(true);
        wxCommandEvent check(wxEVT_CHECKBOX, c.id);
        check.SetInt(1);
        window->GetEventHandler()->ProcessEvent(check);
        ASSERT_FALSE(c.slider->IsEnabled());
        // Passing the enabled look keeps the wait from ending before the disabled one is drawn,
        // which would compare the slider with itself.
        const SliderLook disabled = lookOf(settledLook(c.slider, enabledImage), grey);

        const int width = c.slider->GetSize().x;
        std::printf("%s, %d px wide: enabled track %d, knob %d, edges %d, contrast %.0f; "
                    "disabled track %d, knob %d, edges %d, contrast %.0f\n",
                    c.what, width, enabled.trackRun, enabled.knobHeight, enabled.edges, enabled.contrast,
                    disabled.trackRun, disabled.knobHeight, disabled.edges, disabled.contrast);
        // Whole-number division: a slider 150 pixels wide needs an unbroken run of 112.
        EXPECT_GE(disabled.trackRun, width * 3 / 4) << "the track does not show across the slider";
        EXPECT_GE(disabled.knobHeight, 10) << "no knob stands out above the track";
        EXPECT_GE(disabled.edges, width) << "the track and knob have no edges to see";
        EXPECT_LT(disabled.contrast, enabled.contrast) << "disabled, the slider is no paler";
        // The mean leaves out pixels under 24, so it cannot fall below that even for a very faint
        // slider; the bound has to lie above 24 to tell anything.
        EXPECT_GT(disabled.contrast, 30.0) << "disabled, the slider is too faint";
    }
}
}

// The window keeps the theme's font and colours instead of asking GTK at
// every paint; they are the theme's own, and a new theme brings new ones.
TEST_F(WindowLayout, ThemeFontAndColoursAreTheDesktopThemesNow)
{
    writeStandardPictures();
    openWindow();
    const auto expectThemes = [this](const char* theme) {
        SCOPED_TRACE(theme);
        // A plain frame made for each call gives the values to expect, apart from what the window
        // has kept.
        wxFrame bare(nullptr, wxID_ANY, "bare");
        const wxVisualAttributes expected = bare.GetDefaultAttributes();
        // Asked twice, so that both a first answer and one given from what is kept are checked.
        for (int ask = 0; ask < 2; ++ask) {
            const wxVisualAttributes kept = window->GetDefaultAttributes();
            EXPECT_EQ(kept.font, expected.font);
            EXPECT_EQ(kept.colFg, expected.colFg);
            EXPECT_EQ(kept.colBg, expected.colBg);
        }
    };
    expectThemes("the starting theme");
    // Without this, a theme that never changed would pass, as the old values would still match on
    // both sides.
    const wxColour before = window->GetDefaultAttributes().colBg;

    g_object_set(gtk_settings_get_default(), "gtk-theme-name", "HighContrastInverse", nullptr);
    // Lets the news of the change reach the window before its attributes are compared.
    wxYield();
    expectThemes("HighContrastInverse");
    EXPECT_NE(window->GetDefaultAttributes().colBg, before) << "the theme did not change";
    // A second change, to check that kept values are replaced more than once. The setting is the
    // whole process's, so a later test there would otherwise start with HighContrastInverse.
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita", nullptr);
    wxYield();
    expectThemes("Adwaita");
}
