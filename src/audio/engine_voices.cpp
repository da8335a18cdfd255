// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's voices: the audio device, one source and buffer per sound
// entry, their gains, and their release.
#include <AL/al.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "audio/engine.h"
#include "audio/alsa_lines.h"
#include "audio/mix.h"
#include "audio/voice_objects.h"

void EngineListener::showSoundProblem(const std::string& path, const char* reason, const std::string& detail)
{
    std::fprintf(stderr, "Cannot play sound \"%s\": %s%s%s%s\n", path.c_str(), reason, detail.empty() ? "" : " (",
                 detail.c_str(), detail.empty() ? "" : ")");
}

Engine::~Engine()
{
    finishOpeningAudioDevice();
    dropVoices();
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

void Engine::startVoice(std::size_t index)
{
    if (index >= sources.size() || sources[index] == 0)
        return;
    if (streams.holds(sources[index]))
        streams.play(sources[index]);
    else
        alSourcePlay(sources[index]);
}

bool Engine::voiceSounding(std::size_t index) const
{
    if (index >= sources.size() || sources[index] == 0)
        return false;
    if (streams.holds(sources[index]))
        return streams.sounding(sources[index]);
    ALint state = AL_STOPPED;
    alGetSourcei(sources[index], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void Engine::stopVoices()
{
    // The streams first, so that none takes the stop for a mix that ran dry.
    streams.stopAll();
    stopSources(sources);
}

void Engine::dropVoices()
{
    streams.detachAll();
    deleteVoices(buffers, sources);
}

void Engine::reportProblem(const std::string& path, const SoundProblem& problem)
{
    if (problem && listener)
        listener->showSoundProblem(path, problem.reason, problem.detail);
}

void Engine::render(float* out, int frames)
{
    // Pieces short enough that no queue runs dry within one: the queues
    // hold three seconds, and a piece is at most 16384 frames.
    constexpr int piece = 16384;
    for (int done = 0; done < frames;) {
        const int now = streams.count() > 0 ? std::min(piece, frames - done) : frames - done;
        streams.feed();
        audioDevice.renderLoopback(out + 2 * static_cast<std::size_t>(done), now);
        done += now;
    }
}

void Engine::stopAllVoices()
{
    stopVoices();
    oneShotsArmed = false;
    showStatus("Stopped");
}

void Engine::resetVoices()
{
    stopAllVoices();
    showStatus("Loading Audio Data, please wait...");
    dropVoices();
    if (audioDevice.isOpen())
        generateVoices(soundEntries.size(), buffers, sources);
    // Every voice starts at a new source's gain.
    voiceGains.assign(soundEntries.size(), 1.0f);
}

void Engine::releaseVoices()
{
    stopAllVoices();
    dropVoices();
    streams.stopFeeding();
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

void Engine::loadSound(int index, const char* path, bool loop)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return;
    reportProblem(path ? path : "", fillVoice(buffers[index], sources[index], path, loop));
}
