// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the window's controls compact enough for the fixed 402 x 302 window.
#pragma once

class wxWindow;

// Its sizes grow by `scale` with the window (see window_scale.h).
void applyCompactTheme(wxWindow* window, double scale = 1.0);
