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
        setStatus(wxTRANSLATE("Nothing to Play"));
        return;
    }
    if (playing) {
        setStatus(wxTRANSLATE("Already Playing"));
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

namespace {
// Gives every entry that a slider touches the gain of the mix formula at the
// sliders' positions, ending its ramp; the other entries keep gain and ramp.
template <class Touches>
void remix(SorellanWindow& window, Touches touches)
{
    const float intensity = sliderValue(window.intensitySlider->GetValue());
    const float activity = sliderValue(window.activitySlider->GetValue());
    for (std::size_t i = 0; i < soundEntries.size() && i < gainRamps.size(); ++i) {
        const SoundEntry& entry = soundEntries[i];
        if (!touches(entry))
            continue;
        gainRamps[i].rampActive = false;
        window.setVoiceGain(static_cast<int>(i),
                            mixGain(entry.followsIntensity, intensity, entry.mixGroup, activity));
    }
}
}

void SorellanWindow::onIntensityChanged(wxCommandEvent& event)
{
    remix(*this, [](const SoundEntry& entry) { return entry.followsIntensity; });
    event.Skip();
}

void SorellanWindow::onActivityChanged(wxCommandEvent& event)
{
    remix(*this, [](const SoundEntry& entry) { return entry.mixGroup == 1 || entry.mixGroup == 2; });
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
