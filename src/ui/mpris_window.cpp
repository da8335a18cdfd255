// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mpris_window.h"

#include <cmath>
#include <functional>
#include <utility>

#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/timer.h>

#include "ui/sorellan_window.h"

namespace {
// A timer that calls a function when it fires.
class CallingTimer : public wxTimer {
public:
    explicit CallingTimer(std::function<void()> call) : call(std::move(call)) {}
    void Notify() override { call(); }

private:
    std::function<void()> call;
};
}

WindowMediaControls::WindowMediaControls(SorellanWindow& window)
    : window(window), stepTimer(std::make_unique<CallingTimer>([this] { takeSteps(); }))
{
    // Made here, not as a member, since the service reads state() at once.
    MprisPlayer& player = *this;
    service = std::make_unique<MprisService>(player);
}

WindowMediaControls::~WindowMediaControls() = default;

MprisState WindowMediaControls::state()
{
    MprisState now;
    // Stopped otherwise, Pause included: Play starts the ambience from its
    // beginning, not where it stood.
    if (window.engine.playing)
        now.status = PlaybackStatus::Playing;
    now.canPlay = window.engine.loaded;
    const int chosen = chooser()->GetSelection();
    if (window.engine.loaded && chosen != wxNOT_FOUND && static_cast<std::size_t>(chosen) < window.ambienceNames.size())
        now.track = MprisTrack{chosen, window.ambienceNames[chosen].utf8_string(),
                               window.ambiencePictureName.value_or("")};
    now.volume = static_cast<double>(window.masterSlider->GetValue()) / window.masterSlider->GetMax();
    return now;
}

void WindowMediaControls::play()
{
    click(ID_PLAY_BUTTON);
}

void WindowMediaControls::stop()
{
    click(ID_STOP_BUTTON);
}

void WindowMediaControls::next()
{
    step(1);
}

void WindowMediaControls::previous()
{
    step(-1);
}

// As the close spot does.
void WindowMediaControls::quit()
{
    window.Destroy();
}

void WindowMediaControls::raise()
{
    window.Show(true);
    window.Iconize(false);
    window.Raise();
}

// As a drag of the master knob: the knob moves, then the slider reports it.
void WindowMediaControls::setVolume(double volume)
{
    wxSlider* slider = window.masterSlider;
    const int position = static_cast<int>(std::lround(volume * slider->GetMax()));
    slider->SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetInt(position);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

wxChoice* WindowMediaControls::chooser() const
{
    return wxStaticCast(window.FindWindow(ID_AMBIENCE_CHOOSER), wxChoice);
}

void WindowMediaControls::click(int buttonId)
{
    wxWindow* button = window.FindWindow(buttonId);
    wxCommandEvent event(wxEVT_BUTTON, buttonId);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A load takes a while on the window's thread: a burst of calls (a held
// media key, a script) waits for the last of them and loads once.
void WindowMediaControls::step(int by)
{
    pendingSteps += by;
    stepTimer->StartOnce(burstMilliseconds);
}

// Chooses the ambience the net step away from the one last tried, wrapping
// around, as the user would in the chooser: past one that could not be read.
// With none tried yet, forward starts at the first and backward at the last.
// A stopped player stays stopped: the ambience is loaded and left silent.
void WindowMediaControls::takeSteps()
{
    const int steps = std::exchange(pendingSteps, 0);
    wxChoice* choice = chooser();
    const int count = static_cast<int>(choice->GetCount());
    if (count == 0 || steps == 0)
        return;
    const int from = window.lastTriedAmbience != wxNOT_FOUND ? window.lastTriedAmbience : (steps > 0 ? -1 : 0);
    const int index = ((from + steps) % count + count) % count;
    if (window.engine.loaded && index == window.chosenAmbience)
        return;  // back where it was: nothing to load
    choice->SetSelection(index);
    window.loadChosenAmbience(index, window.engine.playing ? AfterLoad::Play : AfterLoad::StayStopped);
}

void SorellanWindow::startMediaControls()
{
    mediaControls = std::make_unique<WindowMediaControls>(*this);
}

void SorellanWindow::refreshMediaControls()
{
    if (mediaControls)
        mediaControls->refresh();
}
