// SPDX-License-Identifier: GPL-3.0-or-later
// The transport and mix controls: Play, Stop, the master volume, the
// intensity and activity sliders and their auto boxes.
#include <wx/checkbox.h>
#include <wx/slider.h>

#include "ui/sorellan_window.h"

void SorellanWindow::onPlay(wxCommandEvent&)
{
    switch (engine.play()) {
    case PlayResult::NothingToPlay:
        setStatus(wxTRANSLATE("Nothing to Play"));
        break;
    case PlayResult::AlreadyPlaying:
        setStatus(wxTRANSLATE("Already Playing"));
        break;
    case PlayResult::Started:
        // The sounds start: the status line says so, as the desktop's media
        // controls do beside it.
        setStatus(wxTRANSLATE("Playing"));
        break;
    }
    refreshMediaControls();
}

void SorellanWindow::onStop(wxCommandEvent&)
{
    engine.stop();
    refreshMediaControls();
}

void SorellanWindow::onMasterVolume(wxCommandEvent& event)
{
    engine.setMasterVolume(masterSlider->GetValue());
    refreshMediaControls();
    settingsChanged();
    event.Skip();
}

void SorellanWindow::onIntensityChanged(wxCommandEvent& event)
{
    engine.changeIntensity(intensitySlider->GetValue(), activitySlider->GetValue());
    settingsChanged();
    event.Skip();
}

void SorellanWindow::onActivityChanged(wxCommandEvent& event)
{
    engine.changeActivity(intensitySlider->GetValue(), activitySlider->GetValue());
    settingsChanged();
    event.Skip();
}

// An auto box hands its slider to the drift: the user cannot move it while
// the box is checked.
void SorellanWindow::onIntensityAuto(wxCommandEvent& event)
{
    const bool checked = intensityAutoBox->GetValue();
    engine.setIntensityAuto(checked);
    intensitySlider->Enable(!checked);
    settingsChanged();
    event.Skip();
}

void SorellanWindow::onActivityAuto(wxCommandEvent& event)
{
    const bool checked = activityAutoBox->GetValue();
    engine.setActivityAuto(checked);
    activitySlider->Enable(!checked);
    settingsChanged();
    event.Skip();
}
