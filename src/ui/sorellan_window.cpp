// SPDX-License-Identifier: GPL-3.0-or-later
// Construction, layout and teardown of the main window, its event table, and
// the two helpers other parts share: the picture loader and the status line.
#include "ui/sorellan_window.h"

#include <algorithm>
#include <ctime>

#include <gtk/gtk.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/iconbndl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "ui/ambience_chooser.h"
#include "ui/chrome.h"
#include "ui/compact_theme.h"
#include "ui/mpris_window.h"
#include "ui/pictures.h"
#include "ui/status_texts.h"
#include "ui/window_colours.h"

wxIMPLEMENT_ABSTRACT_CLASS(SorellanWindow, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(SorellanWindow, wxFrame)
    EVT_PAINT(SorellanWindow::onPaint)
    EVT_SYS_COLOUR_CHANGED(SorellanWindow::onSysColourChanged)
    EVT_LEFT_UP(SorellanWindow::onLeftUp)
    EVT_LEFT_DOWN(SorellanWindow::onLeftDown)
    EVT_LEFT_DCLICK(SorellanWindow::onLeftDown)  // a press soon after another comes as this
    EVT_MOTION(SorellanWindow::onMotion)
    EVT_MOUSE_CAPTURE_LOST(SorellanWindow::onCaptureLost)
    EVT_RIGHT_DOWN(SorellanWindow::onRightDown)
    EVT_RIGHT_DCLICK(SorellanWindow::onRightDown)  // a right click soon after another comes as this
    EVT_MENU_RANGE(ID_SLEEP_OFF, ID_SLEEP_2_HOURS, SorellanWindow::onSleepTimerChosen)
    EVT_MENU(ID_MINIMISE_WINDOW, SorellanWindow::onMinimiseChosen)
    EVT_MENU(ID_QUIT, SorellanWindow::onQuitChosen)
    EVT_CHAR_HOOK(SorellanWindow::onCharHook)
    EVT_CHOICE(ID_AMBIENCE_CHOOSER, SorellanWindow::onAmbienceChosen)
    EVT_SLIDER(ID_MASTER_SLIDER, SorellanWindow::onMasterVolume)
    EVT_SLIDER(ID_INTENSITY_SLIDER, SorellanWindow::onIntensityChanged)
    EVT_SLIDER(ID_ACTIVITY_SLIDER, SorellanWindow::onActivityChanged)
    EVT_CHECKBOX(ID_INTENSITY_AUTO, SorellanWindow::onIntensityAuto)
    EVT_CHECKBOX(ID_ACTIVITY_AUTO, SorellanWindow::onActivityAuto)
    EVT_BUTTON(ID_STOP_BUTTON, SorellanWindow::onStop)
    EVT_BUTTON(ID_PLAY_BUTTON, SorellanWindow::onPlay)
    EVT_TIMER(ID_TICK_TIMER, SorellanWindow::onTick)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
constexpr int tickMilliseconds = 100;
}

SorellanWindow::SorellanWindow(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style)
{
    // The device opens on a thread of its own while the window is made and
    // built, and is open when the construction ends, before any audio call.
    // It starts first: OpenAL Soft takes some 25 ms to set up its voices.
    engine.startOpeningAudioDevice();

    // The window grows with the desktop's text: the caller gives the designed size.
    scale = WindowScale(desktopTextScaleFactor(size));
    Create(parent, id, title, pos, scale(size), style, "frame");

    loadCatalogue();  // before the layout: the chooser takes its items from it
    buildLayout();

    tickTimer = std::make_unique<wxTimer>(this, ID_TICK_TIMER);
    tickTimer->Start(tickMilliseconds, wxTIMER_CONTINUOUS);

    engine.random.seed(static_cast<std::uint32_t>(std::time(nullptr)));
    const wxIconBundle icons = windowIcons();
    if (icons.GetIconCount() > 0)
        SetIcons(icons);
    Centre(wxBOTH);
    engine.finishOpeningAudioDevice();
    restoreSettings();
    makeAccessible();
}

SorellanWindow::~SorellanWindow()
{
    mediaControls.reset();  // off the bus before the controls it acts through go
    settingsSaver.reset();  // writes what is pending while the controls still show it
    releaseVoices();
    tickTimer->Stop();
    tickTimer.reset();
}

wxBitmap SorellanWindow::loadJpegBitmap(const std::string& path)
{
    return readJpegBitmap(path);
}

void SorellanWindow::buildLayout()
{
    applyCompactTheme(this, scale.factor());

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer, true);

    const WindowScale& s = scale;
    auto addRow = [mainSizer, &s](int flags, int border) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        mainSizer->Add(row, 0, flags, s(border));
        return row;
    };
    constexpr int centred = wxALL | wxALIGN_CENTER_VERTICAL;

    wxBoxSizer* row1 = addRow(wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    row1->Add(s(5), s(16), 0, centred, s(5));

    wxBoxSizer* row2 = addRow(wxALL | wxALIGN_RIGHT, 0);
    // Without ambiences the chooser is made with one line and emptied, so
    // that it is as tall as with them and the rows below keep their places.
    const wxString oneLine("Ag");
    auto* chooser = new AmbienceChooser(this, ID_AMBIENCE_CHOOSER, s(wxPoint(174, 42)), s(wxSize(150, -1)),
                                        ambienceNames.IsEmpty() ? wxArrayString(1, &oneLine) : ambienceNames, 0,
                                        wxDefaultValidator, "choice");
    growWithWindow(chooser, s);
    if (ambienceNames.IsEmpty())
        chooser->Clear();
    chooser->SetToolTip(wxGetTranslation("Choose an Ambience to listen to here"));
    chooser->SetBackgroundColour(chooserColour);
    row2->Add(chooser, 0, centred | wxFIXED_MINSIZE, s(5));
    row2->Add(s(60), s(1), 0, centred, s(5));

    auto makeSlider = [this, &s](wxWindowID sliderId, wxPoint at, int value, const char* tip) {
        auto* slider = new wxSlider(this, sliderId, value, 0, 100, s(at), s(wxSize(150, -1)),
                                    wxSL_HORIZONTAL, wxDefaultValidator, "slider");
        slider->SetToolTip(wxGetTranslation(tip));
        slider->SetBackgroundColour(controlColour);
        return slider;
    };
    auto makeAutoBox = [this, &s](wxWindowID boxId, wxPoint at) {
        auto* box = new wxCheckBox(this, boxId, wxGetTranslation("auto"), s(at), wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
        box->SetValue(false);
        box->SetBackgroundColour(controlColour);
        growWithWindow(box, s);
        return box;
    };

    wxBoxSizer* row3 = addRow(wxALL | wxALIGN_RIGHT, 0);
    masterSlider = makeSlider(ID_MASTER_SLIDER, wxPoint(176, 64), 100, wxTRANSLATE("Master Volume"));
    row3->Add(masterSlider, 0, centred, 0);
    row3->Add(s(65), s(1), 0, centred, s(5));

    // A mix slider with its auto box, right-aligned like the rows above.
    auto addMixRow = [&](wxWindowID sliderId, wxPoint sliderAt, int value, const char* tip,
                         wxWindowID boxId, wxPoint boxAt, wxSlider*& slider, wxCheckBox*& box) {
        wxBoxSizer* row = addRow(wxALL | wxALIGN_RIGHT, 0);
        slider = makeSlider(sliderId, sliderAt, value, tip);
        row->Add(slider, 0, centred | wxFIXED_MINSIZE, 0);
        box = makeAutoBox(boxId, boxAt);
        row->Add(box, 0, centred, 0);
        row->Add(s(24), s(1), 0, centred, s(5));
    };
    addMixRow(ID_INTENSITY_SLIDER, wxPoint(176, 90), 100, wxTRANSLATE("Intensity"), ID_INTENSITY_AUTO,
              wxPoint(329, 95), intensitySlider, intensityAutoBox);
    addMixRow(ID_ACTIVITY_SLIDER, wxPoint(176, 115), 50, wxTRANSLATE("Activity"), ID_ACTIVITY_AUTO,
              wxPoint(329, 117), activitySlider, activityAutoBox);

    // Without its picture a button gets a plain face, so it can still be found.
    auto makeButton = [this, &s](wxWindowID buttonId, const wxBitmap& face, wxPoint at, const char* tip) {
        const wxBitmap shown = face.IsOk() ? scaledBitmap(face, s) : plainButtonFace(buttonId == ID_PLAY_BUTTON, s);
        auto* button = new wxBitmapButton(this, buttonId, shown, s(at), wxDefaultSize,
                                          wxBU_AUTODRAW | wxBU_EXACTFIT, wxDefaultValidator, "button");
        button->SetToolTip(wxGetTranslation(tip));
        button->SetForegroundColour(buttonColour);
        button->SetBackgroundColour(buttonColour);
        return button;
    };

    wxBoxSizer* row6 = addRow(wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    row6->Add(makeButton(ID_STOP_BUTTON, loadJpegBitmap(stopButtonPicturePath), wxPoint(51, 177),
                         wxTRANSLATE("Stop")),
              0, centred, s(5));
    currentPicture = loadJpegBitmap(startPicturePath);
    pictureBitmap = new wxStaticBitmap(this, wxID_STATIC, displayableBitmap(scaledBitmap(currentPicture, s)),
                                       s(wxPoint(99, 143)), s(wxSize(200, 106)), 0, "staticBitmap");
    row6->Add(pictureBitmap, 0, centred, s(5));
    row6->Add(makeButton(ID_PLAY_BUTTON, loadJpegBitmap(playButtonPicturePath), wxPoint(309, 177),
                         wxTRANSLATE("Play")),
              0, centred, s(5));

    wxBoxSizer* row7 = addRow(wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    statusLine = new wxTextCtrl(this, ID_STATUS_LINE, wxGetTranslation("Status..."), s(wxPoint(75, 254)),
                                s(wxSize(250, -1)), wxTE_READONLY, wxDefaultValidator, "text");
    growWithWindow(statusLine, s);
    fitStatusTexts();
    row7->Add(statusLine, 0, centred, 0);
    statusLine->SetBackgroundColour(statusColour);

    Layout();
}

void SorellanWindow::fitStatusTexts()
{
    // The window grows with the text, so at any text size the texts fit as
    // they do at the designed one, unless the screen keeps the window smaller
    // than the text, or a language's script is taller than the line: then
    // the line widens for the longest text, up to the window's margins, and
    // grows for the tallest.
    GtkWidget* entry = statusLine->GetHandle();
    GtkStyleContext* style = gtk_widget_get_style_context(entry);
    GtkBorder border{}, padding{};
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    int width = 0, height = 0;
    auto measure = [&](const wxString& text) {
        PangoLayout* layout = gtk_widget_create_pango_layout(entry, text.utf8_str());
        PangoRectangle ink{}, logical{};
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        g_object_unref(layout);
        width = std::max(width, logical.width);
        // The entry centres the line in its text area: room for the ink
        // above and below the middle.
        height = std::max({height, logical.height - 2 * ink.y, 2 * (ink.y + ink.height) - logical.height});
    };
    for (const char* text : fixedStatusTexts)
        measure(wxGetTranslation(text));
    for (const char* text : deviceStatusTexts)
        measure(wxGetTranslation(text));
    measure(progressText(888, 888));
    const wxSize now = statusLine->GetSize();
    const int room = GetClientSize().x - 2 * scale(5);
    const wxSize needed(width + border.left + border.right + padding.left + padding.right,
                        height + border.top + border.bottom + padding.top + padding.bottom);
    const wxSize fitted(std::min(std::max(now.x, needed.x), std::max(room, now.x)), std::max(now.y, needed.y));
    if (fitted != now)
        statusLine->SetInitialSize(fitted);
}

void SorellanWindow::setStatus(wxString text)
{
    statusLine->SetValue(wxGetTranslation(text));
    // Paint now: a long load keeps the event loop from doing it. Lay out
    // first, or a control changed since the last frame (a knob the media
    // controls moved) is painted as it was, and stays so.
    gtk_container_check_resize(GTK_CONTAINER(GetHandle()));
    statusLine->Refresh(true);
    statusLine->Update();
}
