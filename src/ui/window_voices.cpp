// SPDX-License-Identifier: GPL-3.0-or-later
// The window's audio members: each forwards to the engine, which owns the
// device and the voices; the engine's status texts come back here.
#include "ui/sorellan_window.h"
#include "ui/status_texts.h"
#include "ui/text_bytes.h"

#include <wx/log.h>
#include <wx/translation.h>

namespace {
// Why a sound stays silent, in the engine's words (soundProblem), marked
// here for the translation template: they reach the lookup through a
// variable.
[[maybe_unused]] constexpr const char* soundProblemTexts[] = {
    wxTRANSLATE("the file cannot be opened"),
    wxTRANSLATE("it is not a regular file (a pipe or a device could keep the player waiting)"),
    wxTRANSLATE("its name does not end in a sound format the player reads"),
    wxTRANSLATE("it is in no sound format the player reads"),
    wxTRANSLATE("it is damaged and cannot be decoded"),
    wxTRANSLATE("its encoding cannot be decoded"),
    wxTRANSLATE("it holds no sound"),
    wxTRANSLATE("the audio device has no voice left for it"),
    wxTRANSLATE("the audio library refuses its samples"),
};
} // namespace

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

void SorellanWindow::showSoundProblem(const std::string& path, const char* reason, const std::string& detail)
{
    wxString why = wxGetTranslation(reason);
    if (!detail.empty())
        why += " (" + bytesToText(detail) + ")";
    // TRANSLATORS: %s is a sound file's name, then why it cannot be played.
    wxLogError(_("Cannot play sound \"%s\": %s."), pathToText(path), why);
}
