// Construction, layout and teardown of the main window, its event table, and
// the two helpers other parts share: the picture loader and the status line.
#include "ui/sorellan_window.h"

#include <ctime>

#include <gtk/gtk.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "ui/compact_theme.h"
#include "ui/mpris_window.h"
#include "ui/pictures.h"
#include "ui/window_pictures.h"

wxIMPLEMENT_ABSTRACT_CLASS(SorellanWindow, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(SorellanWindow, wxFrame)
    EVT_PAINT(SorellanWindow::onPaint)
    EVT_LEFT_UP(SorellanWindow::onLeftUp)
    EVT_LEFT_DOWN(SorellanWindow::onLeftDown)
    EVT_LEFT_DCLICK(SorellanWindow::onLeftDown)  // a press soon after another comes as this
    EVT_MOTION(SorellanWindow::onMotion)
    EVT_MOUSE_CAPTURE_LOST(SorellanWindow::onCaptureLost)
    EVT_RIGHT_DOWN(SorellanWindow::onRightDown)
    EVT_RIGHT_DCLICK(SorellanWindow::onRightDown)  // a right click soon after another comes as this
    EVT_MENU_RANGE(ID_SLEEP_OFF, ID_SLEEP_2_HOURS, SorellanWindow::onSleepTimerChosen)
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
const wxColour chooserColour(163, 206, 209);
const wxColour controlColour(192, 192, 192);
const wxColour buttonColour(185, 209, 215);
const wxColour statusColour(163, 206, 209);

constexpr int tickMilliseconds = 100;

// The window icon in every size the installation ships; sizes without a
// file are left out.
wxIconBundle windowIcons()
{
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64, 96}) {
        const wxString path = wxString::Format("images/icon%d.png", size);
        if (!wxFileName::FileExists(path))
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(wxImage(path, wxBITMAP_TYPE_PNG)));
        if (icon.IsOk())
            icons.AddIcon(icon);
    }
    return icons;
}
}

SorellanWindow::SorellanWindow(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style, "frame");
    dragging = false;  // the engine's flags start cleared

    // The device opens on a thread of its own while the window is built,
    // and is open when the construction ends, before any audio call.
    engine.startOpeningAudioDevice();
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
}

SorellanWindow::~SorellanWindow()
{
    mediaControls.reset();  // off the bus before the controls it acts through go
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
    applyCompactTheme(this);

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer, true);

    auto addRow = [mainSizer](int flags, int border) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        mainSizer->Add(row, 0, flags, border);
        return row;
    };
    constexpr int centred = wxALL | wxALIGN_CENTER_VERTICAL;

    wxBoxSizer* row1 = addRow(wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    row1->Add(5, 16, 0, centred, 5);

    wxBoxSizer* row2 = addRow(wxALL | wxALIGN_RIGHT, 0);
    auto* chooser = new wxChoice(this, ID_AMBIENCE_CHOOSER, wxPoint(174, 42), wxSize(150, -1),
                                 ambienceNames, 0, wxDefaultValidator, "choice");
    chooser->SetToolTip(wxGetTranslation("Choose an Ambience to listen to here"));
    chooser->SetBackgroundColour(chooserColour);
    row2->Add(chooser, 0, centred | wxFIXED_MINSIZE, 5);
    row2->Add(60, 1, 0, centred, 5);

    auto makeSlider = [this](wxWindowID sliderId, wxPoint at, int value, const char* tip) {
        auto* slider = new wxSlider(this, sliderId, value, 0, 100, at, wxSize(150, -1),
                                    wxSL_HORIZONTAL, wxDefaultValidator, "slider");
        slider->SetToolTip(wxGetTranslation(tip));
        slider->SetBackgroundColour(controlColour);
        return slider;
    };
    auto makeAutoBox = [this](wxWindowID boxId, wxPoint at) {
        auto* box = new wxCheckBox(this, boxId, wxGetTranslation("auto"), at, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
        box->SetValue(false);
        box->SetBackgroundColour(controlColour);
        return box;
    };

    wxBoxSizer* row3 = addRow(wxALL | wxALIGN_RIGHT, 0);
    masterSlider = makeSlider(ID_MASTER_SLIDER, wxPoint(176, 64), 100, wxTRANSLATE("Master Volume"));
    row3->Add(masterSlider, 0, centred, 0);
    row3->Add(65, 1, 0, centred, 5);

    // A mix slider with its auto box, right-aligned like the rows above.
    auto addMixRow = [&](wxWindowID sliderId, wxPoint sliderAt, int value, const char* tip,
                         wxWindowID boxId, wxPoint boxAt, wxSlider*& slider, wxCheckBox*& box) {
        wxBoxSizer* row = addRow(wxALL | wxALIGN_RIGHT, 0);
        slider = makeSlider(sliderId, sliderAt, value, tip);
        row->Add(slider, 0, centred | wxFIXED_MINSIZE, 0);
        box = makeAutoBox(boxId, boxAt);
        row->Add(box, 0, centred, 0);
        row->Add(24, 1, 0, centred, 5);
    };
    addMixRow(ID_INTENSITY_SLIDER, wxPoint(176, 90), 100, wxTRANSLATE("Intensity"), ID_INTENSITY_AUTO,
              wxPoint(329, 95), intensitySlider, intensityAutoBox);
    addMixRow(ID_ACTIVITY_SLIDER, wxPoint(176, 115), 50, wxTRANSLATE("Activity"), ID_ACTIVITY_AUTO,
              wxPoint(329, 117), activitySlider, activityAutoBox);

    auto makeButton = [this](wxWindowID buttonId, const wxBitmap& face, wxPoint at, const char* tip) {
        auto* button = new wxBitmapButton(this, buttonId, displayableBitmap(face), at, wxDefaultSize,
                                          wxBU_AUTODRAW | wxBU_EXACTFIT, wxDefaultValidator, "button");
        button->SetToolTip(wxGetTranslation(tip));
        button->SetForegroundColour(buttonColour);
        button->SetBackgroundColour(buttonColour);
        return button;
    };

    wxBoxSizer* row6 = addRow(wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    row6->Add(makeButton(ID_STOP_BUTTON, loadJpegBitmap(stopButtonPicturePath), wxPoint(51, 177),
                         wxTRANSLATE("Stop")),
              0, centred, 5);
    currentPicture = loadJpegBitmap(startPicturePath);
    pictureBitmap = new wxStaticBitmap(this, wxID_STATIC, displayableBitmap(currentPicture),
                                       wxPoint(99, 143), wxSize(200, 106), 0, "staticBitmap");
    row6->Add(pictureBitmap, 0, centred, 5);
    row6->Add(makeButton(ID_PLAY_BUTTON, loadJpegBitmap(playButtonPicturePath), wxPoint(309, 177),
                         wxTRANSLATE("Play")),
              0, centred, 5);

    wxBoxSizer* row7 = addRow(wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    statusLine = new wxTextCtrl(this, ID_STATUS_LINE, wxGetTranslation("Status..."), wxPoint(75, 254),
                                wxSize(250, -1), wxTE_READONLY, wxDefaultValidator, "text");
    row7->Add(statusLine, 0, centred, 0);
    statusLine->SetBackgroundColour(statusColour);

    Layout();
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
