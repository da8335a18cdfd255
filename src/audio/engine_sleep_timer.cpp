// SPDX-License-Identifier: GPL-3.0-or-later
// The sleep timer: counted in the caller's ticks, it winds the listener gain
// down over its last minute and then stops the engine.
#include <AL/al.h>

#include "audio/engine.h"
#include "audio/mix.h"

void Engine::startSleepTimer(std::uint32_t ticks)
{
    sleepTimerTicks = ticks;
    sleepTicksLeft = ticks;
    // A restart in the middle of a wind-down gives the sound back.
    applyListenerGain();
}

void Engine::cancelSleepTimer()
{
    startSleepTimer(0);
}

bool Engine::sleepWindingDown() const
{
    return sleepTimerRunning() && windDownShare(sleepTicksLeft, sleepTimerTicks) < 1.0f;
}

void Engine::advanceSleepTimer()
{
    if (!sleepTimerRunning())
        return;
    --sleepTicksLeft;
    if (sleepTimerRunning()) {
        if (sleepWindingDown())
            applyListenerGain();
        return;
    }
    // The end: the same Stop as the button's, and the next Play is heard at
    // the master volume.
    sleepTimerTicks = 0;
    stop();
    applyListenerGain();
}

void Engine::applyListenerGain()
{
    if (!audioDevice.isOpen())
        return;  // the next device gets it
    const float share = sleepWindingDown() ? windDownShare(sleepTicksLeft, sleepTimerTicks) : 1.0f;
    alListenerf(AL_GAIN, sliderValue(masterPosition) * share);
}
