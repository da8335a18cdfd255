// The engine's voices: the audio device, one source and buffer per sound
// entry, their gains, and their release.
#include <AL/al.h>

#include <system_error>

#include "audio/engine.h"
#include "audio/alsa_lines.h"
#include "audio/mix.h"
#include "audio/voice_objects.h"

Engine::~Engine()
{
    finishOpeningAudioDevice();
    deleteVoices(buffers, sources);
    reopening.reset();
    audioDevice.close();
}

void Engine::showStatus(const char* text)
{
    if (listener)
        listener->showStatus(text);
}

void Engine::openAudioDevice()
{
    keepingDevice = true;
    writeAlsaLinesOnce();  // this attempt's lines too, when OpenAL Soft has loaded ALSA already
    audioDevice.open();
    writeAlsaLinesOnce();
    if (audioDevice.isOpen()) {
        applyListenerGain();
        mixerWatch.restart();
        missingDeviceText = nullptr;
    } else {
        // Said at the next tick: the caller may have nowhere to show it yet.
        missingDeviceText = noAudioDeviceText;
        missingDeviceShown = false;
        lastReopenTick = tickCount;
        reopenWait = reopenTicks;
    }
    audioDevice.pause();  // nothing is loaded yet
}

void Engine::startOpeningAudioDevice()
{
    if (deviceOpening.joinable())
        return;
    try {
        deviceOpening = std::thread([this] { openAudioDevice(); });
    } catch (const std::system_error&) {
        openAudioDevice();  // no thread to be had: open it here
    }
}

void Engine::finishOpeningAudioDevice()
{
    if (deviceOpening.joinable())
        deviceOpening.join();
}

void Engine::stopAllVoices()
{
    stopSources(sources);
    oneShotsArmed = false;
    showStatus("Stopped");
}

void Engine::resetVoices()
{
    stopAllVoices();
    showStatus("Loading Audio Data, please wait...");
    deleteVoices(buffers, sources);
    if (audioDevice.isOpen())
        generateVoices(soundEntries.size(), buffers, sources);
    // Every voice starts at a new source's gain.
    voiceGains.assign(soundEntries.size(), 1.0f);
}

void Engine::releaseVoices()
{
    stopAllVoices();
    deleteVoices(buffers, sources);
    keepingDevice = false;
    reopening.reset();
    audioDevice.close();
}

void Engine::setVoiceGain(int index, float gain)
{
    if (index < 0 || static_cast<std::size_t>(index) >= voiceGains.size())
        return;
    // A gain OpenAL refuses (negative, not a number) changes nothing there either.
    if (!(gain >= 0.0f))
        return;
    voiceGains[index] = gain;
    if (static_cast<std::size_t>(index) < sources.size())
        alSourcef(sources[index], AL_GAIN, gain);
}

float Engine::getVoiceGain(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= voiceGains.size())
        return 0.0f;
    return voiceGains[index];
}

void Engine::loadSound(int index, const char* path, bool loop)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return;
    fillVoice(buffers[index], sources[index], path, loop);
}
