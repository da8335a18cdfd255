// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing an ambience: the window reads its description, and the engine
// replaces the voices and loads every sound, reporting each step back.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "ui/sorellan_window.h"

void SorellanWindow::resetGainRamps()
{
    engine.resetGainRamps();
}

void SorellanWindow::onAmbienceChosen(wxCommandEvent& event)
{
    loadChosenAmbience(event.GetInt(), AfterLoad::Play);
    event.Skip();
}

void SorellanWindow::loadChosenAmbience(int chosen, AfterLoad after)
{
    // An index without a description file (an empty chooser) loads nothing.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= ambienceFiles.size())
        return;
    lastTriedAmbience = chosen;
    if (!loadAmbienceFile(ambienceFiles[chosen])) {
        // Nothing that plays changes: the chooser goes back to what is loaded.
        if (auto* chooser = wxDynamicCast(FindWindow(ID_AMBIENCE_CHOOSER), wxChoice))
            chooser->SetSelection(chosenAmbience);
        setStatus(wxString::Format(wxGetTranslation("Could not read %s"), ambienceNames[chosen]));
        return;
    }
    chosenAmbience = chosen;
    if (ambiencePictureName)
        namePicture(ambienceNames[chosen]);  // the picture is this ambience's now
    engine.loadAmbience(after);
    // Shown when the handler returns and the window repaints. Without a
    // device nothing plays: the engine's last word, that there is none,
    // stays; a load left stopped says so last too.
    if (after == AfterLoad::Play && engine.audioDevice.isOpen())
        statusLine->SetValue(wxGetTranslation("Finished Loading Audio Data..."));
    refreshMediaControls();
}
