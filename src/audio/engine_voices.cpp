// The engine's voices: the audio device, one source and buffer per sound
// entry, their gains, and their release.
#include <AL/al.h>

#include <system_error>

#include "audio/engine.h"
#include "audio/voice_objects.h"

Engine::~Engine()
{
    finishOpeningAudioDevice();
    deleteVoices(buffers, sources);
    audioDevice.close();
}

void Engine::showStatus(const char* text)
{
    if (listener)
        listener->showStatus(text);
}

void Engine::openAudioDevice()
{
    audioDevice.open();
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
    generateVoices(soundEntries.size(), buffers, sources);
}

void Engine::releaseVoices()
{
    stopAllVoices();
    deleteVoices(buffers, sources);
    audioDevice.close();
}

void Engine::setVoiceGain(int index, float gain)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return;
    alSourcef(sources[index], AL_GAIN, gain);
}

float Engine::getVoiceGain(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return 0.0f;
    ALfloat gain = 0.0f;
    alGetSourcef(sources[index], AL_GAIN, &gain);
    return gain;
}

void Engine::loadSound(int index, const char* path, bool loop)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return;
    fillVoice(buffers[index], sources[index], path, loop);
}
