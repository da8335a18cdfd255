// SPDX-License-Identifier: GPL-3.0-or-later
// The 100 ms tick drives the engine's scheduler; a drift's new position is
// shown on its slider's knob.
#include <wx/slider.h>

#include "ui/sorellan_window.h"

namespace {
void showDrift(wxSlider* slider, std::optional<int> position)
{
    if (position)
        slider->SetValue(*position);
}
}

void SorellanWindow::onTick(wxTimerEvent&)
{
    const bool wasPlaying = engine.playing;
    const TickResult shown = engine.tick();
    showDrift(intensitySlider, shown.intensityPosition);
    showDrift(activitySlider, shown.activityPosition);
    if (shown.intensityPosition || shown.activityPosition)
        settingsChanged();  // where a drift left the knob is remembered too
    // The sleep timer's end stops the engine: the desktop's controls follow.
    if (engine.playing != wasPlaying)
        refreshMediaControls();
}

void SorellanWindow::retriggerOneShot()
{
    engine.retriggerOneShot();
}

void SorellanWindow::advanceGainRamps()
{
    engine.advanceGainRamps();
}

void SorellanWindow::driftIntensity()
{
    showDrift(intensitySlider, engine.driftIntensity());
}

void SorellanWindow::driftActivity()
{
    showDrift(activitySlider, engine.driftActivity());
}

void SorellanWindow::startGainRamp(unsigned index, float target, int divisor)
{
    engine.startGainRamp(index, target, divisor);
}
