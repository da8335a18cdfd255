// SPDX-License-Identifier: GPL-3.0-or-later
// The player's one window: it owns the controls, the catalogue lists and the
// playback engine, handles every event, and shows what the engine reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "audio/engine.h"
#include "ui/remembered_settings.h"
#include "ui/scaled_picture.h"
#include "ui/window_pictures.h"
#include "ui/window_scale.h"

class wxCheckBox;
class wxMenu;
class wxSlider;
class wxStaticBitmap;
class wxTextCtrl;
class WindowMediaControls;

// Window identifiers.
enum SorellanWindowId {
    ID_MAIN_WINDOW = 10000,
    ID_MASTER_SLIDER = 10001,
    ID_AMBIENCE_CHOOSER = 10002,
    ID_INTENSITY_SLIDER = 10003,
    ID_PLAY_BUTTON = 10004,
    ID_STOP_BUTTON = 10005,
    ID_STATUS_LINE = 10006,
    ID_INTENSITY_AUTO = 10007,
    ID_TICK_TIMER = 10008,
    ID_ACTIVITY_AUTO = 10009,
    // The sleep timer's choices in the window's popup menu, in menu order.
    ID_SLEEP_OFF = 10020,
    ID_SLEEP_15_MINUTES = 10021,
    ID_SLEEP_30_MINUTES = 10022,
    ID_SLEEP_1_HOUR = 10023,
    ID_SLEEP_2_HOURS = 10024,
    // The window's own actions in the same menu, as its two marks do them.
    ID_MINIMISE_WINDOW = 10030,
    ID_QUIT = 10031,
    ID_ACTIVITY_SLIDER = 10042,
};

// The window's style: no caption, system menu, minimise, maximise or close
// box, and no resizable border. wxGTK would still ask the window manager for
// a thin border with plain 0 and then take a guessed frame off the window's
// size; saying "no border" keeps the window exactly its size.
constexpr long sorellanWindowStyle = wxBORDER_NONE;

class SorellanWindow : public wxFrame, private EngineListener {
public:
    SorellanWindow(wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style);
    ~SorellanWindow() override;

    // Main window (src/ui).
    void buildLayout();
    wxBitmap loadJpegBitmap(const std::string& path);
    void setStatus(wxString text);
    // Widens the status line where its longest text would not fit.
    void fitStatusTexts();

    void onPaint(wxPaintEvent& event);
    // The theme's font and colours for this window, asked of GTK once: every
    // paint of the window (each progress text repaints a part of it) asks
    // for them several times, at a fraction of a millisecond each.
    wxVisualAttributes GetDefaultAttributes() const override;
    void onSysColourChanged(wxSysColourChangedEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    // The popup menu of the window's background, and its sleep timer.
    void onRightDown(wxMouseEvent& event);
    std::unique_ptr<wxMenu> buildPopupMenu();
    void onSleepTimerChosen(wxCommandEvent& event);

    void onPlay(wxCommandEvent& event);
    void onStop(wxCommandEvent& event);
    void onMasterVolume(wxCommandEvent& event);
    void onIntensityChanged(wxCommandEvent& event);
    void onActivityChanged(wxCommandEvent& event);
    void onIntensityAuto(wxCommandEvent& event);
    void onActivityAuto(wxCommandEvent& event);

    // Ambience catalogue.
    void loadCatalogue();
    // False, changing nothing, when the description file cannot be read.
    bool loadAmbienceFile(std::string name);

    // Audio: each forwards to the engine.
    void openAudioDevice();
    void resetVoices();
    void stopAllVoices();
    void releaseVoices();
    void setVoiceGain(int index, float gain);
    float getVoiceGain(int index);
    void loadSound(int index, const char* path, bool loop);

    void onAmbienceChosen(wxCommandEvent& event);
    // Loads ambience `index` of the catalogue, as choosing it in the chooser
    // does, and leaves it playing or stopped; one whose description cannot
    // be read changes nothing that plays, and the chooser goes back.
    void loadChosenAmbience(int index, AfterLoad after);
    void resetGainRamps();

    void onTick(wxTimerEvent& event);
    void retriggerOneShot();
    void advanceGainRamps();
    void driftIntensity();
    void driftActivity();
    void startGainRamp(unsigned index, float target, int divisor);

    // Everything from the keyboard: Shift+F10 or the Menu key opens the popup
    // menu at the focused control, Ctrl+Q quits (window_keyboard.cpp).
    void onCharHook(wxKeyEvent& event);
    void popupMenuAtFocus();
    void onMinimiseChosen(wxCommandEvent& event);
    void onQuitChosen(wxCommandEvent& event);

    // The names a screen reader speaks and a focus that can be seen, set
    // once the controls exist; the picture's name is set again whenever an
    // ambience's picture replaces it (window_accessibility.cpp).
    void makeAccessible();
    void namePicture(const wxString& name);

    // The settings remembered from the last run: put on the controls and
    // into the engine before the window is shown, and saved a moment after
    // they change (window_settings.cpp).
    void restoreSettings();
    RememberedSettings shownSettings() const;
    void settingsChanged();

    // The desktop's media controls and media keys (MPRIS). The application
    // starts them; a window without them works the same.
    void startMediaControls();
    // Called after anything that may change the playback status, the
    // ambience or the master volume.
    void refreshMediaControls();

    // The window's state. The playback state is the engine's.
    std::unique_ptr<wxTimer> tickTimer;
    wxSlider* masterSlider = nullptr;
    wxSlider* intensitySlider = nullptr;
    wxCheckBox* intensityAutoBox = nullptr;
    wxCheckBox* activityAutoBox = nullptr;
    wxSlider* activitySlider = nullptr;
    wxTextCtrl* statusLine = nullptr;
    std::string pictureName;          // bytes as written in the description file
    std::optional<std::string> ambiencePictureName;  // the loaded ambience's own picture, if it names one
    wxBitmap currentPicture;
    wxStaticBitmap* pictureBitmap = nullptr;
    wxArrayString ambienceNames;
    std::vector<std::string> ambienceFiles;  // bytes as written in the catalogue
    int chosenAmbience = wxNOT_FOUND;        // the chooser item whose ambience is loaded
    int lastTriedAmbience = wxNOT_FOUND;     // the item last chosen or stepped to, read or not
    wxPoint dragOffset{0, 0};
    bool dragging = false;
    // The window's scale for the desktop's text size, set as it is created:
    // its positions, sizes and pictures are the designed ones times this.
    WindowScale scale;
    // The background, decoded at the first paint and kept ready to draw.
    ScaledPicture backgroundPicture{backgroundPicturePath};
    // GetDefaultAttributes' answer, until the desktop's theme changes.
    mutable std::optional<wxVisualAttributes> themeAttributes;

    // The device, the voices, the current ambience's entries, ramps and
    // one-shot indices, the tick and scheduler fields and the random source.
    Engine engine{this};
    std::unique_ptr<WindowMediaControls> mediaControls;
    std::unique_ptr<SettingsSaver> settingsSaver;

private:
    void showStatus(const char* text) override;
    void showProgress(std::size_t loaded, std::size_t total) override;
    void showSoundProblem(const std::string& path, const char* reason, const std::string& detail) override;

    wxDECLARE_ABSTRACT_CLASS(SorellanWindow);
    wxDECLARE_NO_COPY_CLASS(SorellanWindow);
    wxDECLARE_EVENT_TABLE();
};
