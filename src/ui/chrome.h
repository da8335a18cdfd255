// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's chrome lies: a drag strip along the top and two spots
// near the top right corner, in the window's designed coordinates (its
// client coordinates at the designed scale).
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "ui/window_pictures.h"
#include "ui/window_scale.h"

enum class ChromeSpot { None, Close, Minimise };

// A left press with y under 30 starts a drag of the window.
inline constexpr int dragStripHeight = 30;
inline bool startsDrag(int y) { return y < dragStripHeight; }

// The spots, both corners inclusive.
inline const wxRect closeSpot(wxPoint(383, 3), wxPoint(389, 9));
inline const wxRect minimiseSpot(wxPoint(371, 3), wxPoint(378, 9));

// Close: x 383..389, y 3..9; minimise: x 371..378, y 3..9.
inline ChromeSpot chromeSpotAt(int x, int y)
{
    if (closeSpot.Contains(x, y))
        return ChromeSpot::Close;
    if (minimiseSpot.Contains(x, y))
        return ChromeSpot::Minimise;
    return ChromeSpot::None;
}

// A plain face for the Play or Stop button when its picture cannot be read:
// a dark triangle or square on a light ground, 32 pixels square at the
// designed scale.
wxBitmap plainButtonFace(bool play, const WindowScale& scale);
