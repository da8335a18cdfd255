#include "ui/mpris_window.h"

#include <cmath>

#include <wx/choice.h>
#include <wx/slider.h>

#include "ui/sorellan_window.h"

WindowMediaControls::WindowMediaControls(SorellanWindow& window) : window(window)
{
    // Made here, not as a member, since the service reads state() at once.
    MprisPlayer& player = *this;
    service = std::make_unique<MprisService>(player);
}

WindowMediaControls::~WindowMediaControls() = default;

MprisState WindowMediaControls::state()
{
    MprisState now;
    if (window.engine.playing)
        now.status = PlaybackStatus::Playing;
    else if (window.engine.loaded)
        now.status = PlaybackStatus::Paused;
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
    chooseNeighbour(1);
}

void WindowMediaControls::previous()
{
    chooseNeighbour(-1);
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

// Chooses the ambience `step` away from the chosen one, wrapping around, as
// the user would in the chooser; with none chosen yet, forward starts at the
// first and backward at the last.
void WindowMediaControls::chooseNeighbour(int step)
{
    wxChoice* choice = chooser();
    const int count = static_cast<int>(choice->GetCount());
    if (count == 0)
        return;
    const int current = choice->GetSelection();
    const int index = current == wxNOT_FOUND ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetString(choice->GetString(index));
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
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
