// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the window where the program cannot place it: a Wayland compositor
// positions every window itself, and takes no move from a program (weston's
// window manager ignores an X11 window's own moves on XWayland too). There
// the toolkit's move request hands the drag to the compositor.
#pragma once

class wxPoint;
class wxWindow;

// Whether `window` is shown by a Wayland compositor: a native Wayland window,
// or an X11 one on XWayland.
bool placedByCompositor(wxWindow* window);

// Asks the compositor to move `window` with the pointer, from the left press
// at `screen`, until the button comes up. The compositor takes the pointer
// for the drag: the window sees no more of it, not even the release.
void beginCompositorMove(wxWindow* window, const wxPoint& screen);
