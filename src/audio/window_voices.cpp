// The window's voices: the audio device, one source and buffer per sound
// entry, their gains, and their release.
#include <AL/al.h>

#include "audio/voice_objects.h"
#include "catalogue/ambience.h"
#include "ui/sorellan_window.h"

// Keeps one OpenAL source and one buffer for each sound entry, paired by their index. resetVoices
// sizes both lists from soundEntries, so the new description must be read before it, and sounds
// and gains set after it.
void SorellanWindow::openAudioDevice()
{
    audioDevice.open();
}

void SorellanWindow::stopAllVoices()
{
    stopSources(sources);
    oneShotsArmed = false;
    setStatus("Stopped");
}

void SorellanWindow::resetVoices()
{
    stopAllVoices();
    setStatus("Loading Audio Data, please wait...");
    deleteVoices(buffers, sources);
    generateVoices(soundEntries.size(), buffers, sources);
}

void SorellanWindow::releaseVoices()
{
    stopAllVoices();
    deleteVoices(buffers, sources);
    // Closed last: stopping and deleting the voices are OpenAL calls that need the device's
    // context.
    audioDevice.close();
}

void SorellanWindow::setVoiceGain(int index, float gain)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return;
    alSourcef(sources[index], AL_GAIN, gain);
}

float SorellanWindow::getVoiceGain(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return 0.0f;
    // Preset because a failed query leaves the variable untouched; it then reads as silence.
    ALfloat gain = 0.0f;
    alGetSourcef(sources[index], AL_GAIN, &gain);
    return gain;
}

void SorellanWindow::loadSound(int index, const char* path, bool loop)
{
    if (index < 0 || static_cast<std::size_t>(index) >= sources.size())
        return;
    fillVoice(buffers[index], sources[index], path, loop, decodeScratch);
}
