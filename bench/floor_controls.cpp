// SPDX-License-Identifier: GPL-3.0-or-later
// The player's first frame without its sound: a 402 x 302 frame with the
// player's controls, theme, pictures and painted background, built the way
// the player builds them, and no engine and no audio device.
// Set against the player at start-up, it tells the controls' share of the
// player's start and memory from the rest.
//
//   quenvale_bench_floor_controls    run in an installation; runs until killed
#include <string>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "catalogue/catalogue.h"
#include "catalogue/file_bytes.h"
#include "ui/compact_theme.h"
#include "ui/pictures.h"
#include "ui/text_bytes.h"
#include "ui/window_colours.h"
#include "ui/window_pictures.h"

namespace {

// The names the chooser shows, as the player reads them.
wxArrayString ambienceNames()
{
    wxArrayString names;
    if (const FileReadResult list = readFileBytes(catalogueListPath, textFileLimit); list.bytes)
        for (const std::string& name : parseCatalogue(*list.bytes).names)
            names.Add(bytesToText(name));
    return names;
}

class ControlsFrame : public wxFrame {
public:
    ControlsFrame()
        : wxFrame(nullptr, wxID_ANY, "Quenvale", wxDefaultPosition, wxSize(402, 302), 0)
    {
        applyCompactTheme(this);

        auto* chooser = new wxChoice(this, wxID_ANY, wxPoint(174, 42), wxSize(150, -1), ambienceNames());
        chooser->SetToolTip("Choose an Ambience to listen to here");
        chooser->SetBackgroundColour(chooserColour);
        const struct { wxPoint at; int value; const char* tip; } sliders[] = {
            {{176, 64}, 100, "Master Volume"}, {{176, 90}, 100, "Intensity"}, {{176, 115}, 50, "Activity"}};
        for (const auto& s : sliders) {
            auto* slider = new wxSlider(this, wxID_ANY, s.value, 0, 100, s.at, wxSize(150, -1));
            slider->SetToolTip(s.tip);
            slider->SetBackgroundColour(controlColour);
        }
        for (const wxPoint at : {wxPoint(329, 95), wxPoint(329, 117)})
            (new wxCheckBox(this, wxID_ANY, "auto", at))->SetBackgroundColour(controlColour);
        const struct { const char* path; wxPoint at; const char* tip; } buttons[] = {
            {stopButtonPicturePath, {51, 177}, "Stop"}, {playButtonPicturePath, {309, 177}, "Play"}};
        for (const auto& b : buttons) {
            auto* button = new wxBitmapButton(this, wxID_ANY, displayableBitmap(readJpegBitmap(b.path)), b.at,
                                              wxDefaultSize, wxBU_AUTODRAW | wxBU_EXACTFIT);
            button->SetToolTip(b.tip);
            button->SetForegroundColour(buttonColour);
            button->SetBackgroundColour(buttonColour);
        }
        new wxStaticBitmap(this, wxID_STATIC, displayableBitmap(readJpegBitmap(startPicturePath)),
                           wxPoint(99, 143), wxSize(200, 106));
        auto* status = new wxTextCtrl(this, wxID_ANY, "Status...", wxPoint(75, 254), wxSize(250, -1),
                                      wxTE_READONLY);
        status->SetBackgroundColour(statusColour);
        SetIcons(windowIcons());
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            if (!background.IsOk())
                background = readJpegBitmap(backgroundPicturePath);
            if (background.IsOk())
                dc.DrawBitmap(background, 0, 0, false);
        });
    }

private:
    wxBitmap background;
};

class ControlsApp : public wxApp {
public:
    bool OnInit() override
    {
        wxImage::AddHandler(new wxPNGHandler);  // as the player: the window's icons
        wxImage::AddHandler(new wxJPEGHandler);
        (new ControlsFrame)->Show(true);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(ControlsApp);
