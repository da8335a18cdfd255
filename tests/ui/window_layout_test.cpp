#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "support/window_fixture.h"

namespace {
struct ControlCase {
    const char* what;
    int id;
    wxClassInfo* classInfo;
    wxPoint designed;
    const char* tooltip;  // nullptr: none
    wxColour background;  // wxNullColour: not set
};

class WindowLayout : public WindowTest {};

TEST_F(WindowLayout, FixedFramelessCentredWindow)
{
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    writeStandardPictures();
    openWindow();

    EXPECT_EQ(window->GetSize(), wxSize(402, 302));
    EXPECT_EQ(window->GetClientSize(), wxSize(402, 302)) << "no frame, no title bar";
    EXPECT_EQ(window->GetId(), ID_MAIN_WINDOW);
    EXPECT_EQ(window->GetTitle(), "Quenvale 1.01");
    EXPECT_EQ(window->GetWindowStyleFlag() & (wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU |
                                               wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
              0);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxPoint centred((screen.width - 402) / 2, (screen.height - 302) / 2);
    EXPECT_LE(std::abs(window->GetPosition().x - centred.x), 1);
    EXPECT_LE(std::abs(window->GetPosition().y - centred.y), 1);
}

TEST_F(WindowLayout, EveryControlWhereTheWindowPutsIt)
{
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    writeStandardPictures();
    openWindow();
    waitFor([this] { return window->FindWindow(ID_STATUS_LINE)->GetSize().y > 10; });

    const wxColour grey(192, 192, 192), teal(163, 206, 209), button(185, 209, 215);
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
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->IsKindOf(c.classInfo)) << control->GetClassInfo()->GetClassName();
        EXPECT_EQ(control->GetParent(), window);
        EXPECT_TRUE(control->IsShown());
        EXPECT_TRUE(control->IsEnabled());
        const wxRect rect = control->GetRect();
        EXPECT_TRUE(inside.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x"
                                           << rect.height;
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
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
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
    const std::uint32_t start = window->engine.tickCount;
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
    EXPECT_EQ(chooser()->GetString(1), wxString(L"For\u00EAt"));
    EXPECT_EQ(window->ambienceFiles[1], "for\xEAt.txt");
}

TEST_F(WindowLayout, MissingFilesDoNotStopStartUp)
{
    // Nothing installed: no catalogue, no pictures. A dialog would fail the
    // test through the assert handler or block it; the log goes to stderr.
    testing::internal::CaptureStderr();
    openWindow();
    pumpEvents();
    window->Refresh();
    window->Update();
    pumpEvents();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(chooser()->GetCount(), 0u);
    EXPECT_TRUE(window->engine.audioDevice.isOpen());
    for (const char* path : {"data/descriptor.lst", "images/stopbutton.jpg", "images/playbutton.jpg",
                             "images/ulbrin.jpg", "./images/ocean_image.jpg"})
        EXPECT_NE(log.find(path), std::string::npos) << path << " not in:\n" << log;
    EXPECT_FALSE(window->pictureBitmap->GetBitmap().IsOk() &&
                 window->pictureBitmap->GetBitmap().GetWidth() > 1);
}

TEST_F(WindowLayout, PictureThatIsNotAJpegShowsNothing)
{
    writeStandardPictures();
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
    window->setStatus("Stopped");
    EXPECT_EQ(window->statusLine->GetValue(), "Stopped");
    window->setStatus("3 of 12 loaded...");
    EXPECT_EQ(window->statusLine->GetValue(), "3 of 12 loaded...");
}
}
