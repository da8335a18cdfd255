// SPDX-License-Identifier: GPL-3.0-or-later
// Everything from the keyboard: Shift+F10 or the Menu key opens the window's
// popup menu at the focused control, as a right click on the background
// opens it at the pointer; Ctrl+Q quits. The menu's own Minimize and Quit do
// what the two marks at the top right corner do.
#include <wx/menu.h>

#include "ui/accessibility.h"
#include "ui/sorellan_window.h"

namespace {
bool opensPopupMenu(const wxKeyEvent& key)
{
    const int code = key.GetKeyCode();
    return ((code == WXK_MENU || code == WXK_WINDOWS_MENU) && key.GetModifiers() == wxMOD_NONE) ||
           (code == WXK_F10 && key.GetModifiers() == wxMOD_SHIFT);
}

bool quits(const wxKeyEvent& key)
{
    return key.GetKeyCode() == 'Q' && key.GetModifiers() == wxMOD_CONTROL;
}
}

// Every key reaches the window before the focused control: the toolkit's own
// menus of the controls (the status line's) give way to the window's.
void SorellanWindow::onCharHook(wxKeyEvent& event)
{
    if (opensPopupMenu(event))
        popupMenuAtFocus();
    else if (quits(event))
        Destroy();
    else
        event.Skip();
}

// Just below the focused control, where the eye already is; at the top left
// corner when no control has the focus.
void SorellanWindow::popupMenuAtFocus()
{
    wxPoint at(0, 0);
    if (wxWindow* focused = focusedControl(this))
        at = ScreenToClient(focused->GetScreenRect().GetBottomLeft());
    const std::unique_ptr<wxMenu> menu = buildPopupMenu();
    PopupMenu(menu.get(), at);
}

void SorellanWindow::onMinimiseChosen(wxCommandEvent&)
{
    Iconize(true);
}

void SorellanWindow::onQuitChosen(wxCommandEvent&)
{
    Destroy();
}
