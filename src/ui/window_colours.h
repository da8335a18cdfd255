// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the window gives its controls.
#pragma once

#include <wx/colour.h>

inline const wxColour chooserColour(163, 206, 209);
inline const wxColour controlColour(192, 192, 192);  // the sliders and the auto boxes
inline const wxColour buttonColour(185, 209, 215);   // also the ground of a plain button face
inline const wxColour statusColour(163, 206, 209);
