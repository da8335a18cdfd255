// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the status line, for the window and for the translation
// template.
#pragma once

#include <cstddef>

#include <wx/string.h>
#include <wx/translation.h>

// Every fixed text the status line shows, as the catalogue knows it. Most
// reach the status line through a variable (setStatus looks up what it is
// given), so these marks are what brings them into the template.
inline constexpr const char* fixedStatusTexts[] = {
    wxTRANSLATE("Status..."),
    wxTRANSLATE("Nothing to Play"),
    wxTRANSLATE("Already Playing"),
    // TRANSLATORS: the status line once Play has started the sounds.
    wxTRANSLATE("Playing"),
    wxTRANSLATE("Stopped"),
    wxTRANSLATE("Loading Audio Data, please wait..."),
    wxTRANSLATE("Finished Loading Audio Data..."),
};

// The engine's words about its audio device, shown when there is none or the
// sound server goes away and comes back.
inline constexpr const char* deviceStatusTexts[] = {
    wxTRANSLATE("No Audio Device"),
    wxTRANSLATE("Audio Device Lost, Reconnecting..."),
    wxTRANSLATE("Audio Device Back"),
};

// The status line while an ambience loads, "3 of 12 loaded...": one text with
// both numbers in it, translated as a whole.
wxString progressText(std::size_t loaded, std::size_t total);
