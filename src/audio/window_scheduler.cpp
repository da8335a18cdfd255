// The playback scheduler, run by the 100 ms tick: one-shot retriggers, gain
// ramps, and the intensity and activity drifts.
#include <AL/al.h>
#include <wx/slider.h>

#include "audio/mix.h"
#include "catalogue/ambience.h"
#include "ui/sorellan_window.h"

// Each tick moves one counter on and, while playing, runs four steps that share the per-entry
// lists by index: sources, gainRamps and soundEntries. The one-shot step and the two drifts each
// keep the tick they last ran at and a wait, and draw a new wait every time they run. The drifts
// change no gain themselves: they move a slider and set ramp targets, which advanceGainRamps works
// towards. As it runs before them, a new target first acts on the next tick.
void SorellanWindow::onTick(wxTimerEvent&)
{
    ++tickCount;
    if (!playing)
        return;
    retriggerOneShot();
    advanceGainRamps();
    driftIntensity();
    driftActivity();
}

void SorellanWindow::retriggerOneShot()
{
    if (!oneShotsArmed || !isDue(tickCount, lastOneShotTick, oneShotInterval))
        return;
    // Play arms the retrigger for every ambience; with no one-shot there is
    // nothing to choose, and the wait simply starts again.
    if (!oneShotIndices.empty()) {
        // The draw picks a position in oneShotIndices, and the value found there is the index of
        // the source: with indices 2, 5 and 7, a draw of 10 gives 10 % 3 = 1, so source 5.
        const std::uint32_t chosen = oneShotIndices[random.next() % oneShotIndices.size()];
        if (chosen < sources.size()) {
            ALint state = AL_STOPPED;
            alGetSourcei(sources[chosen], AL_SOURCE_STATE, &state);
            // alSourcePlay would restart a source that is still playing from its beginning, so a
            // sounding one-shot is left to finish; the wait is renewed all the same.
            if (state != AL_PLAYING)
                alSourcePlay(sources[chosen]);
        }
    }
    lastOneShotTick = tickCount;
    oneShotInterval = nextOneShotWait(random.next());
}

void SorellanWindow::advanceGainRamps()
{
    for (std::size_t i = 0; i < soundEntries.size() && i < gainRamps.size(); ++i) {
        const GainRamp& ramp = gainRamps[i];
        if (!ramp.rampActive)
            continue;
        const int index = static_cast<int>(i);
        const float gain = getVoiceGain(index);
        // A ramp that has arrived stays active and merely skips the write, so a gain changed
        // elsewhere is drawn back to the target.
        if (gain != ramp.rampTarget)
            setVoiceGain(index, rampStep(gain, ramp.rampTarget, ramp.rampDivisor));
    }
}

void SorellanWindow::driftIntensity()
{
    if (!intensityAuto || !isDue(tickCount, lastIntensityDriftTick, intensityDriftInterval))
        return;
    const float value = driftValue(random.next());
    intensitySlider->SetValue(driftPosition(value));
    for (std::size_t i = 0; i < soundEntries.size(); ++i)
        if (soundEntries[i].followsIntensity)
            startGainRamp(static_cast<unsigned>(i), value, 100);
    lastIntensityDriftTick = tickCount;
    intensityDriftInterval = nextDriftWait(random.next());
}

void SorellanWindow::driftActivity()
{
    if (!activityAuto || !isDue(tickCount, lastActivityDriftTick, activityDriftInterval))
        return;
    const float value = driftValue(random.next());
    activitySlider->SetValue(driftPosition(value));
    const float calmTarget = activityFactor(1, value);
    const float busyTarget = activityFactor(2, value);
    for (std::size_t i = 0; i < soundEntries.size(); ++i) {
        const int group = soundEntries[i].mixGroup;
        if (group == 1)
            startGainRamp(static_cast<unsigned>(i), calmTarget, 100);
        else if (group == 2)
            startGainRamp(static_cast<unsigned>(i), busyTarget, 100);
    }
    lastActivityDriftTick = tickCount;
    activityDriftInterval = nextDriftWait(random.next());
}

void SorellanWindow::startGainRamp(unsigned index, float target, int divisor)
{
    if (index >= gainRamps.size())
        return;
    // Replaces a ramp under way. The ramp holds no starting gain, so the voice goes on from the
    // gain it has now.
    gainRamps[index] = GainRamp{true, target, divisor};
}
