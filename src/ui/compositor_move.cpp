// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/compositor_move.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <cstring>

namespace {
#ifdef GDK_WINDOWING_X11
// Xwayland announces itself with an extension of its own from 23.1 on;
// before that (Debian 12's 22.1) only by the names of its screens.
bool isXWayland(GdkDisplay* display)
{
    // The three numbers are required by the call but unused: the answer alone tells whether the
    // server has the extension.
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension(gdk_x11_display_get_xdisplay(display), "XWAYLAND", &opcode, &firstEvent, &firstError))
        return true;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        // The model may be null, so it is tested first. Only eight characters are compared, so a
        // numbered name such as XWAYLAND0 matches too.
        const char* name = gdk_monitor_get_model(gdk_display_get_monitor(display, i));
        if (name && std::strncmp(name, "XWAYLAND", 8) == 0)
            return true;
    }
    return false;
}
#endif
}

bool placedByCompositor(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget)
        return false;
    GdkDisplay* display = gtk_widget_get_display(widget);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
        return isXWayland(display);
#endif
    // Reached for a display that is not X11, such as native Wayland, where any display counts.
    return display != nullptr;
}

void beginCompositorMove(wxWindow* window, const wxPoint& screen)
{
    GtkWidget* widget = window->GetHandle();
    // Button 1 is the left one, whose release ends the drag. No event is passed in to take a time
    // from, hence GDK_CURRENT_TIME.
    if (widget && GTK_IS_WINDOW(widget))
        gtk_window_begin_move_drag(GTK_WINDOW(widget), 1, screen.x, screen.y, GDK_CURRENT_TIME);
}
#else
bool placedByCompositor(wxWindow*) { return false; }
void beginCompositorMove(wxWindow*, const wxPoint&) {}
#endif
