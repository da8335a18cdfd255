// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping the audio output: noticing that the device went away or that its
// server froze, opening the default device again, and giving a new device
// the ambience as it stands.
#include <AL/al.h>

#include <algorithm>
#include <limits>

#include "audio/engine.h"
#include "audio/mix.h"
#include "audio/voice_objects.h"

void Engine::keepAudioDevice()
{
    // A device opened by someone else (a renderer's loopback) is theirs to keep.
    if (!keepingDevice)
        return;
    if (audioDevice.isOpen()) {
        if (audioDevice.isConnected() && !mixerFrozen())
            return;
        loseAudioDevice();
        return;
    }
    if (!missingDeviceShown) {
        showStatus(missingDeviceText);
        missingDeviceShown = true;
    }
    if (reopening) {
        std::optional<AudioDevice> opened = reopening->result();
        if (!opened)
            return;  // still waiting on the server
        reopening.reset();
        lastReopenTick = tickCount;
        if (opened->isOpen()) {
            takeAudioDevice(std::move(*opened));
            return;
        }
        // No server may come for a long while: the attempts thin out.
        reopenWait = std::min(2 * reopenWait, longestReopenWait);
        return;
    }
    if (tickCount - lastReopenTick >= reopenWait)
        reopening = std::make_unique<DeviceReopening>(AudioDevice{});
}

namespace {
// What the watch is shown while a pause or resume waits for the server: a
// clock that stands still, at a value no mixer reports.
constexpr std::int64_t unansweredClock = std::numeric_limits<std::int64_t>::min();
}

bool Engine::mixerFrozen()
{
    // Reading the clock would wait with that pause or resume; one that the
    // server leaves unanswered for the watch's time means it froze, whether
    // anything plays or not.
    if (audioDevice.isSwitching())
        return mixerWatch.stalled(unansweredClock, tickCount, MixerWatch::Clock::now());
    const std::optional<std::int64_t> clock = audioDevice.mixerClock();
    // Only a playing ambience is watched: a stopped one has nothing to lose,
    // and a paused device (an ambience of no sounds) mixes nothing on purpose.
    if (!playing || audioDevice.isPaused() || !clock) {
        mixerWatch.restart();
        return false;
    }
    return mixerWatch.stalled(*clock, tickCount, MixerWatch::Clock::now());
}

void Engine::loseAudioDevice()
{
    // The voices go first, while their context is still there. These calls
    // answer at once even on a frozen server: its mixer waits without holding
    // what they need. Their gains are kept in voiceGains.
    stopVoices();
    dropVoices();
    // Closing the device can wait for the server's client library to give
    // up (about 30 s on a frozen PulseAudio); it is left to the first
    // attempt to open a new one, on that attempt's thread.
    reopening = std::make_unique<DeviceReopening>(std::move(audioDevice));
    lastReopenTick = tickCount;
    reopenWait = reopenTicks;
    missingDeviceText = audioDeviceLostText;
    missingDeviceShown = true;
    showStatus(audioDeviceLostText);
}

void Engine::takeAudioDevice(AudioDevice device)
{
    audioDevice = std::move(device);
    audioDevice.makeCurrent();
    applyListenerGain();
    mixerWatch.restart();
    missingDeviceText = nullptr;

    // The current ambience, reloaded from its files, with every voice at the
    // gain it has now; its ramps, one-shot and drift timing carry on as they
    // are. A sound that plays starts again from its beginning; a one-shot
    // waits for its next turn, as after Play.
    const std::size_t count = std::min(soundEntries.size(), voiceGains.size());
    generateVoices(count, buffers, sources);
    DecodeWorkers decoded = decodeEntries(count);
    for (std::size_t i = 0; i < count; ++i) {
        uploadNext(decoded, i);
        setVoiceGain(static_cast<int>(i), voiceGains[i]);
        if (listener)
            listener->showProgress(i + 1, count);
    }
    if (playing && count > 0) {
        for (std::size_t i = 0; i < count && i < sources.size(); ++i)
            if (!soundEntries[i].oneShot)
                startVoice(i);
    } else {
        audioDevice.pause();  // nothing can sound until Play, or the next load with sounds
    }
    showStatus(audioDeviceBackText);
}
