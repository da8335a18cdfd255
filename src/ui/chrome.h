// Where the window's chrome lies: a drag strip along the top and two spots
// near the top right corner, in client coordinates.
#pragma once

#include "ui/window_pictures.h"

enum class ChromeSpot { None, Close, Minimise };

// A left press with y above 30 starts a drag of the window.
inline bool startsDrag(int y) { return y < 30; }

// Close: x 383..389, y 3..9; minimise: x 371..378, y 3..9.
inline ChromeSpot chromeSpotAt(int x, int y)
{
    if (y <= 2 || y >= 10)
        return ChromeSpot::None;
    if (x > 382 && x < 390)
        return ChromeSpot::Close;
    if (x > 370 && x < 379)
        return ChromeSpot::Minimise;
    return ChromeSpot::None;
}
