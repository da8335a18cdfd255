// SPDX-License-Identifier: GPL-3.0-or-later
// The settings remembered from the last run: the master volume, the mix
// positions and the auto boxes, put back on the controls and into the engine
// before the window is shown, and saved a moment after they change.
#include <wx/checkbox.h>
#include <wx/slider.h>

#include "ui/sorellan_window.h"

namespace {
// Ticks a box without a click, and hands its slider to the drift or back as
// the box's handler does.
void showAutoBox(wxCheckBox* box, wxSlider* slider, bool checked)
{
    box->SetValue(checked);
    slider->Enable(!checked);
}
}

void SorellanWindow::restoreSettings()
{
    const RememberedSettings settings = readRememberedSettings();
    // A knob set here sends no event: the engine is told each value itself.
    masterSlider->SetValue(settings.masterVolume);
    engine.setMasterVolume(settings.masterVolume);
    intensitySlider->SetValue(settings.intensity);
    activitySlider->SetValue(settings.activity);
    // Nothing is loaded yet: the positions reach the sounds through the
    // loads, whose starting gains are the mix where the sliders start.
    engine.startingIntensity = settings.intensity;
    engine.startingActivity = settings.activity;
    showAutoBox(intensityAutoBox, intensitySlider, settings.intensityAuto);
    engine.setIntensityAuto(settings.intensityAuto);
    showAutoBox(activityAutoBox, activitySlider, settings.activityAuto);
    engine.setActivityAuto(settings.activityAuto);

    settingsSaver = std::make_unique<SettingsSaver>([this] { return shownSettings(); }, settings);
}

RememberedSettings SorellanWindow::shownSettings() const
{
    RememberedSettings shown;
    shown.masterVolume = masterSlider->GetValue();
    shown.intensity = intensitySlider->GetValue();
    shown.activity = activitySlider->GetValue();
    shown.intensityAuto = intensityAutoBox->GetValue();
    shown.activityAuto = activityAutoBox->GetValue();
    return shown;
}

void SorellanWindow::settingsChanged()
{
    if (settingsSaver)
        settingsSaver->changed();
}
