// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility.h"

#include <functional>

#include <wx/string.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

namespace {
// Every widget inside `widget`, the toolkit's own parts included, that takes
// the keyboard focus.
void forEachFocusableInside(GtkWidget* widget, const std::function<void(GtkWidget*)>& act)
{
    if (!GTK_IS_CONTAINER(widget))
        return;
    struct Visit {
        const std::function<void(GtkWidget*)>& act;
        static void child(GtkWidget* inner, gpointer data)
        {
            const Visit& visit = *static_cast<const Visit*>(data);
            if (gtk_widget_get_can_focus(inner))
                visit.act(inner);
            forEachFocusableInside(inner, visit.act);
        }
    } visit{act};
    gtk_container_forall(GTK_CONTAINER(widget), &Visit::child, &visit);
}

// The focus ring, 2 px and solid, wherever GTK draws it: around the chooser
// and the buttons, on the dark art, in amber (over 7:1 against it); inside
// the grey of the sliders and check boxes, near black (over 8:1 against the
// grey). The status line's frame turns amber outside and near black inside.
// The chooser draws no ring of its own, but the room it leaves for one (its
// outline) is all its button's ring may show in.
// A check box is framed dark on its grey (over 4:1 checked or not). The
// toolkit draws the ring only once the keyboard has been used.
const char* const visibleFocusCss = R"css(
#quenvale * { outline-style: solid; outline-width: 2px; -gtk-outline-radius: 2px; }
#quenvale button { outline-color: #ffd23f; outline-offset: 1px; }
#quenvale combobox { outline-offset: 1px; }
#quenvale scale trough { outline-color: #1a1a1a; outline-offset: 3px; }
#quenvale checkbutton { outline-color: #1a1a1a; outline-offset: -2px; }
#quenvale entry:focus { border-color: #ffd23f;
  box-shadow: inset 0 0 0 1px #ffd23f, inset 0 0 0 3px #1a1a1a; }
#quenvale check { border-color: #4d4d4d; background-image: image(#ffffff); }
#quenvale check:checked { border-color: #163f73; background-image: image(#1f5fae); color: #ffffff; }
)css";
}

void setAccessibleName(wxWindow* control, const wxString& name)
{
    GtkWidget* widget = control->GetHandle();
    if (!widget)
        return;
    const wxScopedCharBuffer text = name.utf8_str();
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    atk_object_set_name(accessible, text.data());
    forEachFocusableInside(widget, [&](GtkWidget* inner) {
        AtkObject* innerAccessible = gtk_widget_get_accessible(inner);
        atk_object_set_name(innerAccessible, text.data());
        // A screen reader then knows the button as the chooser's own part.
        atk_object_set_parent(innerAccessible, accessible);
    });
}

wxWindow* focusedControl(wxWindow* window)
{
    GtkWidget* top = window->GetHandle();
    GtkWidget* focus = top && GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    if (!focus)
        return nullptr;
    for (wxWindow* child : window->GetChildren()) {
        GtkWidget* widget = child->GetHandle();
        if (widget && (focus == widget || gtk_widget_is_ancestor(focus, widget)))
            return child;
    }
    return nullptr;
}

void presentAsPicture(wxWindow* control)
{
    if (GtkWidget* widget = control->GetHandle())
        atk_object_set_role(gtk_widget_get_accessible(widget), ATK_ROLE_IMAGE);
}

void applyVisibleFocus(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget)
        return;
    gtk_widget_set_name(widget, "quenvale");  // as the compact theme names it
    static GtkCssProvider* provider = nullptr;
    if (provider)
        return;
    provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, visibleFocusCss, -1, nullptr);
    // Above the application's own rules, which the toolkit also uses for the
    // controls' colours.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(widget), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}
#else
void setAccessibleName(wxWindow*, const wxString&) {}
wxWindow* focusedControl(wxWindow* window)
{
    wxWindow* focused = wxWindow::FindFocus();
    return focused && focused->GetParent() == window ? focused : nullptr;
}
void presentAsPicture(wxWindow*) {}
void applyVisibleFocus(wxWindow*) {}
#endif
