// SPDX-License-Identifier: GPL-3.0-or-later
// Transport and mix: Play, Stop, the master volume, the intensity and
// activity mix and their auto drifts.
#include <AL/al.h>

#include "audio/engine.h"
#include "audio/mix.h"

PlayResult Engine::play()
{
    if (!loaded)
        return PlayResult::NothingToPlay;
    if (playing)
        return PlayResult::AlreadyPlaying;
    playing = true;
    if (!sources.empty())
        audioDevice.resume();  // before the first voice starts
    for (std::size_t i = 0; i < soundEntries.size() && i < sources.size(); ++i)
        if (!soundEntries[i].oneShot)
            startVoice(i);
    oneShotsArmed = true;
    lastOneShotTick = tickCount;
    oneShotInterval = firstOneShotWait(random.next());
    return PlayResult::Started;
}

void Engine::stop()
{
    playing = false;
    stopAllVoices();
    // Stopped while winding down, the player has gone to sleep early: the
    // timer has done its work, and the sound is at the master volume again.
    if (sleepWindingDown())
        cancelSleepTimer();
    audioDevice.pause();  // nothing can sound until Play or the next load
}

void Engine::setMasterVolume(int position)
{
    masterPosition = position;
    applyListenerGain();
}

template <class Touches>
void Engine::remix(int intensityPosition, int activityPosition, Touches touches)
{
    const float intensity = sliderValue(intensityPosition);
    const float activity = sliderValue(activityPosition);
    for (std::size_t i = 0; i < soundEntries.size() && i < gainRamps.size(); ++i) {
        const SoundEntry& entry = soundEntries[i];
        if (!touches(entry))
            continue;
        gainRamps[i].rampActive = false;
        setVoiceGain(static_cast<int>(i), mixGain(entry.followsIntensity, intensity, entry.mixGroup, activity));
    }
}

void Engine::changeIntensity(int intensityPosition, int activityPosition)
{
    remix(intensityPosition, activityPosition, [](const SoundEntry& entry) { return entry.followsIntensity; });
}

void Engine::changeActivity(int intensityPosition, int activityPosition)
{
    remix(intensityPosition, activityPosition,
          [](const SoundEntry& entry) { return entry.mixGroup == 1 || entry.mixGroup == 2; });
}

namespace {
// An auto switch hands its control to the drift; the first drift comes a
// fixed wait later.
void switchDrift(bool on, bool& autoFlag, std::uint32_t& lastTick, std::uint32_t& interval, std::uint32_t now)
{
    autoFlag = on;
    if (on) {
        lastTick = now;
        interval = firstDriftWait;
    }
}
}

void Engine::setIntensityAuto(bool on)
{
    switchDrift(on, intensityAuto, lastIntensityDriftTick, intensityDriftInterval, tickCount);
}

void Engine::setActivityAuto(bool on)
{
    switchDrift(on, activityAuto, lastActivityDriftTick, activityDriftInterval, tickCount);
}
