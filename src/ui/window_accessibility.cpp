// SPDX-License-Identifier: GPL-3.0-or-later
// The names a screen reader speaks for the window's controls, translated as
// every other text, and a focus that can be seen on the art. Most controls
// show no words of their own (the art paints "Volume", "Intensity" and
// "Activity"; the buttons are pictures), and both check boxes read "auto".
#include <wx/statbmp.h>
#include <wx/translation.h>

#include "ui/accessibility.h"
#include "ui/sorellan_window.h"

namespace {
struct ControlName {
    int id;
    const char* name;  // untranslated
};

const ControlName controlNames[] = {
    // TRANSLATORS: the name a screen reader speaks for the list of ambiences.
    {ID_AMBIENCE_CHOOSER, wxTRANSLATE("Ambience")},
    // TRANSLATORS: the name a screen reader speaks for the master volume slider.
    {ID_MASTER_SLIDER, wxTRANSLATE("Volume")},
    {ID_INTENSITY_SLIDER, wxTRANSLATE("Intensity")},
    // TRANSLATORS: the name a screen reader speaks for the "auto" box beside
    // the Intensity slider, which lets the intensity drift on its own.
    {ID_INTENSITY_AUTO, wxTRANSLATE("Intensity automatic")},
    {ID_ACTIVITY_SLIDER, wxTRANSLATE("Activity")},
    // TRANSLATORS: the name a screen reader speaks for the "auto" box beside
    // the Activity slider.
    {ID_ACTIVITY_AUTO, wxTRANSLATE("Activity automatic")},
    {ID_STOP_BUTTON, wxTRANSLATE("Stop")},
    {ID_PLAY_BUTTON, wxTRANSLATE("Play")},
    // TRANSLATORS: the name a screen reader speaks for the status line.
    {ID_STATUS_LINE, wxTRANSLATE("Status")},
};
}

void SorellanWindow::makeAccessible()
{
    for (const ControlName& control : controlNames)
        if (wxWindow* window = FindWindow(control.id))
            setAccessibleName(window, wxGetTranslation(control.name));
    presentAsPicture(pictureBitmap);
    // The start-up picture stands for the player itself.
    namePicture("Quenvale");
    applyVisibleFocus(this);
}

void SorellanWindow::namePicture(const wxString& name)
{
    setAccessibleName(pictureBitmap, name);
}
