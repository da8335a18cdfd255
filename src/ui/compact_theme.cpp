#include "ui/compact_theme.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

namespace {
// GTK's default theme pads sliders, the chooser and the text field for touch
// screens; the window's rows need them about half as tall. The rules apply
// only below the widget named here, that is to this window.
const char* const compactCss = R"css(
#quenvale scale { min-height: 24px; padding: 0 4px; margin: 0; }
#quenvale scale contents { margin: 0; }
#quenvale scale trough { min-height: 4px; margin: 6px 0; }
#quenvale scale slider { min-width: 12px; min-height: 12px; margin: -5px 0; }
#quenvale combobox button { min-height: 0; padding: 1px 4px; }
#quenvale combobox arrow { min-height: 0; min-width: 12px; }
#quenvale entry { min-height: 20px; padding: 1px 4px; }
#quenvale checkbutton { min-height: 0; padding: 0 2px; }
#quenvale checkbutton check { min-width: 12px; min-height: 12px; margin: 0 3px 0 0; }
#quenvale button { min-height: 0; min-width: 0; padding: 1px; }
)css";
}

void applyCompactTheme(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget)
        return;
    gtk_widget_set_name(widget, "quenvale");
    static GtkCssProvider* provider = nullptr;
    if (provider)
        return;
    provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, compactCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(widget),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}
#else
void applyCompactTheme(wxWindow*) {}
#endif
