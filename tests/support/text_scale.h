// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's text scale for the window tests, and what the status line
// shows of its text.
#pragma once

#include <gtk/gtk.h>

#include <cmath>

#include <wx/gdicmn.h>
#include <wx/textctrl.h>

#include "support/gui_test.h"

// Sets the text scale as GNOME's text scaling does (its XSETTINGS daemon
// hands Xft/DPI to the toolkit's setting gtk-xft-dpi), for the windows opened
// while it lasts; puts the normal size back at the end.
class TextScale {
public:
    explicit TextScale(double factor) { set(factor); }
    ~TextScale() { set(1.0); }
    TextScale(const TextScale&) = delete;
    TextScale& operator=(const TextScale&) = delete;

    static void set(double factor)
    {
        g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", static_cast<int>(std::lround(96 * 1024 * factor)),
                     nullptr);
        GdkScreen* screen = gdk_screen_get_default();
        waitFor([&] { return std::abs(gdk_screen_get_resolution(screen) - 96 * factor) < 0.01; });
    }
};

// How the status line shows its text, read back from the entry itself: the
// inked part of the text (Pango's ink rectangle, where the layout is drawn)
// against the entry's text area, which clips it; both in the entry's own
// coordinates.
struct StatusText {
    wxRect ink, area;
    bool whole() const { return area.Contains(ink); }
};

inline StatusText statusText(wxTextCtrl* status)
{
    GtkEntry* entry = GTK_ENTRY(status->GetHandle());
    GdkRectangle area{};
    gtk_entry_get_text_area(entry, &area);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(gtk_entry_get_layout(entry), &ink, nullptr);
    int x = 0, y = 0;
    gtk_entry_get_layout_offsets(entry, &x, &y);
    return {wxRect(x + ink.x, y + ink.y, ink.width, ink.height), wxRect(area.x, area.y, area.width, area.height)};
}
