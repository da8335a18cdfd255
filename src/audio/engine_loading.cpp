// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an ambience: replace the voices, load every sound with its starting
// gain, and leave the engine playing.
#include <AL/al.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/decode_workers.h"
#include "audio/engine.h"
#include "audio/mix.h"
#include "audio/voice_objects.h"

void Engine::setAmbience(AmbienceDescription description)
{
    soundEntries = std::move(description.entries);
    oneShotIndices = std::move(description.oneShotIndices);
}

void Engine::resetGainRamps()
{
    gainRamps.assign(soundEntries.size(), GainRamp{});
}

DecodeWorkers Engine::decodeEntries(std::size_t count) const
{
    std::vector<std::string> files;
    files.reserve(count);
    // Without a device there are no voices to fill: nothing is read.
    for (std::size_t i = 0; i < count; ++i)
        files.push_back(audioDevice.isOpen() ? soundEntries[i].fileName : std::string());
    // The workers fill the voices' buffers themselves, made before they start.
    std::vector<ALuint> toFill(buffers.begin(), buffers.begin() + std::min(count, buffers.size()));
    return DecodeWorkers(std::move(files), decodeWorkers, streamThresholdBytes, std::move(toFill));
}

void Engine::uploadNext(DecodeWorkers& decoded, std::size_t index)
{
    DecodedSound& sound = decoded.next();
    if (index < sources.size()) {
        const SoundEntry& entry = soundEntries[index];
        SoundProblem problem;
        if (sound.stream) {
            // The voice's own buffer stays empty; a queue of the stream's
            // takes its place on the source.
            if (sources[index] != 0)
                alSourcei(sources[index], AL_BUFFER, 0);
            problem = streams.attach(sources[index], std::move(sound.stream), entry.looping);
            if (!audioDevice.isLoopback())
                streams.startFeeding();  // a loopback device's caller feeds them, in step with its mix
        } else {
            problem = uploadVoice(buffers[index], sources[index], entry.looping, sound);
        }
        if (!problem && sources[index] == 0)
            problem = {soundProblem::noVoice, ""};
        reportProblem(entry.fileName, problem);
    }
    decoded.giveBack();
}

void Engine::loadAmbience(AfterLoad after)
{
    const bool start = after == AfterLoad::Play;
    const std::size_t count = soundEntries.size();
    resetVoices();
    resetGainRamps();
    // Once the new voices are there, for the workers to fill their buffers.
    DecodeWorkers decoded = decodeEntries(count);
    if (count > 0 && start)
        audioDevice.resume();  // the voices start as they are loaded

    const float intensity = sliderValue(startingIntensity);
    const float activity = sliderValue(startingActivity);
    for (std::size_t i = 0; i < count; ++i) {
        const SoundEntry& entry = soundEntries[i];
        const int index = static_cast<int>(i);
        // At the sliders' first positions of 100 and 50: 1 for group 0, 0
        // for groups 1 and 2.
        const float startingGain = mixGain(entry.followsIntensity, intensity, entry.mixGroup, activity);
        uploadNext(decoded, i);
        setVoiceGain(index, 0.0f);
        if (entry.oneShot) {
            gainRamps[i].rampActive = false;
            setVoiceGain(index, startingGain);
            if (start) {
                oneShotsArmed = true;
                const int r = random.next();
                lastOneShotTick = tickCount;
                oneShotInterval = firstOneShotWait(r);
            }
        } else {
            if (start)
                startVoice(i);
            if (startingGain > 0.0f)
                startGainRamp(static_cast<unsigned>(i), startingGain, 100);  // fades in
        }
        if (listener)
            listener->showProgress(i + 1, count);
    }
    playing = start;
    loaded = true;
    if (count == 0 || !start)
        audioDevice.pause();  // an ambience without sounds has nothing to mix
    if (!start)
        showStatus("Stopped");
    // Without a device nothing plays yet: the last word says so.
    if (missingDeviceText) {
        showStatus(missingDeviceText);
        missingDeviceShown = true;
    }
}
