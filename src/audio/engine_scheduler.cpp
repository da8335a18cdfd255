// SPDX-License-Identifier: GPL-3.0-or-later
// The playback scheduler, run by the caller's tick: one-shot retriggers, gain
// ramps, and the intensity and activity drifts.
#include <AL/al.h>

#include "audio/engine.h"
#include "audio/mix.h"

// Advances the engine by one step of the caller's clock. The tick count, device upkeep and sleep
// timer run even while stopped; the one-shot retrigger, ramps and drifts run only while playing.
// The sleep timer must come before the playing test because its end calls stop(). Drifts only set
// targets through startGainRamp, which advanceGainRamps approaches from the following tick on, and
// their slider positions go back to the caller.
TickResult Engine::tick()
{
    ++tickCount;
    keepAudioDevice();
    advanceSleepTimer();  // counts while stopped too
    if (!playing)
        return {};
    retriggerOneShot();
    advanceGainRamps();
    TickResult shown;
    shown.intensityPosition = driftIntensity();
    shown.activityPosition = driftActivity();
    return shown;
}

void Engine::retriggerOneShot()
{
    if (!oneShotsArmed || !isDue(tickCount, lastOneShotTick, oneShotInterval))
        return;
    // Play arms the retrigger for every ambience; with no one-shot there is
    // nothing to choose, and the wait simply starts again.
    if (!oneShotIndices.empty()) {
        const std::uint32_t chosen = oneShotIndices[random.next() % oneShotIndices.size()];
        // A sound still playing from its last turn is left alone; the turn is spent and a new wait
        // is drawn all the same.
        if (!voiceSounding(chosen))
            startVoice(chosen);
    }
    lastOneShotTick = tickCount;
    oneShotInterval = nextOneShotWait(random.next());
}

void Engine::advanceGainRamps()
{
    for (std::size_t i = 0; i < soundEntries.size() && i < gainRamps.size(); ++i) {
        const GainRamp& ramp = gainRamps[i];
        if (!ramp.rampActive)
            continue;
        const int index = static_cast<int>(i);
        const float gain = getVoiceGain(index);
        // Each step covers a fraction of what remains: from 0 to 1 with divisor 100 the gain goes
        // 0.01, then 0.0199. Arrival does not clear rampActive.
        if (gain != ramp.rampTarget)
            setVoiceGain(index, rampStep(gain, ramp.rampTarget, ramp.rampDivisor));
    }
}

std::optional<int> Engine::driftIntensity()
{
    if (!intensityAuto || !isDue(tickCount, lastIntensityDriftTick, intensityDriftInterval))
        return std::nullopt;
    const float value = driftValue(random.next());
    for (std::size_t i = 0; i < soundEntries.size(); ++i)
        if (soundEntries[i].followsIntensity)
            startGainRamp(static_cast<unsigned>(i), value, 100);
    lastIntensityDriftTick = tickCount;
    intensityDriftInterval = nextDriftWait(random.next());
    return driftPosition(value);
}

std::optional<int> Engine::driftActivity()
{
    if (!activityAuto || !isDue(tickCount, lastActivityDriftTick, activityDriftInterval))
        return std::nullopt;
    const float value = driftValue(random.next());
    // A value of 0.25 gives 0.5 for group 1 and 0 for group 2.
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
    return driftPosition(value);
}
