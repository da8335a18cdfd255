// Makes the window's controls compact enough for the fixed 402 x 302 window.
#pragma once

class wxWindow;

void applyCompactTheme(wxWindow* window);
