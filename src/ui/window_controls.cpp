// The transport and mix controls: Play, Stop, the master volume, the
// intensity and activity sliders and their auto boxes.
#include <AL/al.h>

#include <wx/checkbox.h>
#include <wx/slider.h>

#include "audio/mix.h"
#include "catalogue/ambience.h"
#include "ui/sorellan_window.h"

void SorellanWindow::onPlay(wxCommandEvent&)
{
    if (!loaded) {
        setStatus("Nothing to Play");
        return;
    }
    if (playing) {
        setStatus("Already Playing");
        return;
    }
    playing = true;
    for (std::size_t i = 0; i < soundEntries.size() && i < sources.size(); ++i)
        if (!soundEntries[i].oneShot)
            alSourcePlay(sources[i]);
    oneShotsArmed = true;
    lastOneShotTick = tickCount;
    oneShotInterval = firstOneShotWait(random.next());
}

void SorellanWindow::onStop(wxCommandEvent&)
{
    playing = false;
    stopAllVoices();
}

void SorellanWindow::onMasterVolume(wxCommandEvent& event)
{
    alListenerf(AL_GAIN, sliderValue(masterSlider->GetValue()));
    event.Skip();
}

void SorellanWindow::onIntensityChanged(wxCommandEvent& event)
{
    const float intensity = sliderValue(intensitySlider->GetValue());
    const float activity = sliderValue(activitySlider->GetValue());
    for (std::size_t i = 0; i < soundEntries.size(); ++i) {
        const SoundEntry& entry = soundEntries[i];
        if (!entry.followsIntensity)
            continue;
        gainRamps[i].rampActive = false;
        setVoiceGain(static_cast<int>(i), mixGain(true, intensity, entry.mixGroup, activity));
    }
    event.Skip();
}

void SorellanWindow::onActivityChanged(wxCommandEvent& event)
{
    const float intensity = sliderValue(intensitySlider->GetValue());
    const float activity = sliderValue(activitySlider->GetValue());
    for (std::size_t i = 0; i < soundEntries.size(); ++i) {
        const SoundEntry& entry = soundEntries[i];
        if (entry.mixGroup != 1 && entry.mixGroup != 2)
            continue;
        gainRamps[i].rampActive = false;
        setVoiceGain(static_cast<int>(i),
                     mixGain(entry.followsIntensity, intensity, entry.mixGroup, activity));
    }
    event.Skip();
}

namespace {
// An auto box hands its slider to the drift: the user cannot move it while
// the box is checked, and the first drift comes a fixed wait later.
void switchDrift(bool checked, wxSlider* slider, bool& autoFlag, std::uint32_t& lastTick,
                 std::uint32_t& interval, std::uint32_t now)
{
    autoFlag = checked;
    slider->Enable(!checked);
    if (checked) {
        lastTick = now;
        interval = firstDriftWait;
    }
}
}

void SorellanWindow::onIntensityAuto(wxCommandEvent& event)
{
    switchDrift(intensityAutoBox->GetValue(), intensitySlider, intensityAuto, lastIntensityDriftTick,
                intensityDriftInterval, tickCount);
    event.Skip();
}

void SorellanWindow::onActivityAuto(wxCommandEvent& event)
{
    switchDrift(activityAutoBox->GetValue(), activitySlider, activityAuto, lastActivityDriftTick,
                activityDriftInterval, tickCount);
    event.Skip();
}
