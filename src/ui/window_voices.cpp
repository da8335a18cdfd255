// The window's audio members: each forwards to the engine, which owns the
// device and the voices; the engine's status texts come back here.
#include "ui/sorellan_window.h"
#include "ui/status_texts.h"

void SorellanWindow::openAudioDevice()
{
    engine.openAudioDevice();
}

void SorellanWindow::resetVoices()
{
    engine.resetVoices();
}

void SorellanWindow::stopAllVoices()
{
    engine.stopAllVoices();
}

void SorellanWindow::releaseVoices()
{
    engine.releaseVoices();
}

void SorellanWindow::setVoiceGain(int index, float gain)
{
    engine.setVoiceGain(index, gain);
}

float SorellanWindow::getVoiceGain(int index)
{
    return engine.getVoiceGain(index);
}

void SorellanWindow::loadSound(int index, const char* path, bool loop)
{
    engine.loadSound(index, path, loop);
}

void SorellanWindow::showStatus(const char* text)
{
    setStatus(text);
}

void SorellanWindow::showProgress(std::size_t loaded, std::size_t total)
{
    setStatus(progressText(loaded, total));
}
