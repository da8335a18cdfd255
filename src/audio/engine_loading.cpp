// Loading an ambience: replace the voices, load every sound with its starting
// gain, and leave the engine playing.
#include <AL/al.h>

#include "audio/engine.h"
#include "audio/mix.h"

void Engine::setAmbience(AmbienceDescription description)
{
    soundEntries = std::move(description.entries);
    oneShotIndices = std::move(description.oneShotIndices);
}

void Engine::resetGainRamps()
{
    gainRamps.assign(soundEntries.size(), GainRamp{});
}

void Engine::loadAmbience()
{
    resetVoices();
    resetGainRamps();

    const std::size_t count = soundEntries.size();
    for (std::size_t i = 0; i < count; ++i) {
        const SoundEntry& entry = soundEntries[i];
        const int index = static_cast<int>(i);
        loadSound(index, entry.fileName.c_str(), entry.looping);
        setVoiceGain(index, 0.0f);
        if (entry.oneShot) {
            gainRamps[i].rampActive = false;
            if (entry.mixGroup == 0)
                setVoiceGain(index, 1.0f);
            oneShotsArmed = true;
            const int r = random.next();
            lastOneShotTick = tickCount;
            oneShotInterval = firstOneShotWait(r);
        } else {
            if (i < sources.size())
                alSourcePlay(sources[i]);
            if (entry.mixGroup == 0)
                startGainRamp(static_cast<unsigned>(i), 1.0f, 100);
        }
        if (listener)
            listener->showProgress(i + 1, count);
    }
    // The decoding memory served every sound of this load; none is kept while playing.
    std::vector<char>().swap(decodeScratch);
    playing = true;
    loaded = true;
    // Without a device nothing plays yet: the last word says so.
    if (missingDeviceText) {
        showStatus(missingDeviceText);
        missingDeviceShown = true;
    }
}
