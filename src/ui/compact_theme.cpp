// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/compact_theme.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

#include "ui/window_scale.h"

namespace {
// GTK's default theme pads sliders, the chooser and the text field for touch
// screens; the window's rows need them about half as tall. The rules apply
// only below the widget named here, that is to this window.
// On the grey of the controls, the default theme's light track and knob
// barely show, and a disabled slider (its auto box checked) all but vanishes,
// though the drift moves its knob for the person to see. So the track and
// knob get dark edges and fills of their own; disabled, they are paler,
// still plain to see. The fills are inset shadows: the control's background
// colour, which the window sets, takes every part's background.
const char* const compactCss = R"css(
#quenvale scale { min-height: 24px; padding: 0 4px; margin: 0; }
#quenvale scale contents { margin: 0; }
#quenvale scale trough { min-height: 4px; margin: 6px 0;
  border: 1px solid #5c5c5c; box-shadow: inset 0 0 0 8px #ececec; }
#quenvale scale highlight { border: 1px solid #1f4f8a; box-shadow: inset 0 0 0 8px #3a78c4; }
#quenvale scale slider { min-width: 12px; min-height: 12px; margin: -5px 0;
  border: 1px solid #3c3c3c; box-shadow: inset 0 0 0 8px #fcfcfc; }
#quenvale scale trough:disabled { border-color: #808080; box-shadow: inset 0 0 0 8px #dadada; }
#quenvale scale highlight:disabled { border-color: #61799a; box-shadow: inset 0 0 0 8px #8aa0bc; }
#quenvale scale slider:disabled { border-color: #6c6c6c; box-shadow: inset 0 0 0 8px #e4e4e4; }
#quenvale combobox button { min-height: 0; padding: 1px 4px; }
#quenvale combobox arrow { min-height: 0; min-width: 12px; }
#quenvale entry { min-height: 20px; padding: 1px 4px; }
#quenvale checkbutton { min-height: 0; padding: 0 2px; }
#quenvale checkbutton check { min-width: 12px; min-height: 12px; margin: 0 3px 0 0; }
#quenvale button { min-height: 0; min-width: 0; padding: 1px; }
)css";
}

void applyCompactTheme(wxWindow* window, double scale)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget)
        return;
    gtk_widget_set_name(widget, "quenvale");
    static GtkCssProvider* provider = nullptr;
    static double providerScale = 0;
    if (provider && providerScale == scale)
        return;
    if (!provider) {
        provider = gtk_css_provider_new();
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(widget),
                                                  GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(provider, scaledCssLengths(compactCss, scale).c_str(), -1, nullptr);
    providerScale = scale;
}
#else
void applyCompactTheme(wxWindow*, double) {}
#endif
