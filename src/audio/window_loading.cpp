// Choosing an ambience: read its description, replace the voices, load every
// sound with its starting gain, and leave the window playing.
#include <string>

#include <AL/al.h>
#include <wx/textctrl.h>

#include "audio/mix.h"
#include "catalogue/ambience.h"
#include "ui/sorellan_window.h"
#include "ui/status_texts.h"

void SorellanWindow::resetGainRamps()
{
    gainRamps.assign(soundEntries.size(), GainRamp{});
}

void SorellanWindow::onAmbienceChosen(wxCommandEvent& event)
{
    const int chosen = event.GetInt();
    // An index without a description file (an empty chooser) loads nothing.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= ambienceFiles.size()) {
        event.Skip();
        return;
    }
    loadAmbienceFile(ambienceFiles[chosen]);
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
        setStatus(progressText(i + 1, count));
    }
    // The decoding memory served every sound of this load; none is kept while playing.
    std::vector<char>().swap(decodeScratch);
    // Shown when the handler returns and the window repaints.
    statusLine->SetValue(wxGetTranslation("Finished Loading Audio Data..."));
    playing = true;
    loaded = true;
    event.Skip();
}
