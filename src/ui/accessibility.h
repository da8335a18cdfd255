// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader and a keyboard user need of the controls beyond what
// the toolkit gives by itself: names for controls that show no words of their
// own, and a focus that can be seen on the window's dark art.
#pragma once

class wxString;
class wxWindow;

// The name a screen reader speaks for `control`, in place of what the toolkit
// takes from its label; given also to each widget inside it that takes the
// keyboard focus (the chooser's button), so that the name is heard when Tab
// reaches it.
void setAccessibleName(wxWindow* control, const wxString& name);

// The child of `window` that has the keyboard focus, or that holds the
// widget that has it (the chooser's button); none when no control has it.
wxWindow* focusedControl(wxWindow* window);

// `control` is presented as a picture rather than as an icon.
void presentAsPicture(wxWindow* control);

// A focus ring that shows at a glance, and check boxes whose frame stands
// out on their grey, for `window` and every control in it.
void applyVisibleFocus(wxWindow* window);
