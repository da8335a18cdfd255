// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ambience_chooser.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

AmbienceChooser::AmbienceChooser(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 const wxArrayString& choices, long style, const wxValidator& validator,
                                 const wxString& name)
{
    // wxChoice::Create inserts the items through this class's own insertion.
    Create(parent, id, pos, size, choices, style, validator, name);
}

wxSize AmbienceChooser::DoGetBestSize() const
{
    return GetSizeFromTextSize(0);
}

#ifdef __WXGTK3__
namespace {

// The combo box's menu of items: a menu attached to it that lays out the
// rows of a model (GTK's own tree menu), or none.
GObject* itemMenu(GtkComboBox* combo)
{
    GObject* found = nullptr;
    GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(combo));
    for (GList* menu = menus; menu && !found; menu = menu->next) {
        if (GTK_IS_CELL_LAYOUT(menu->data) && g_object_class_find_property(G_OBJECT_GET_CLASS(menu->data), "model"))
            found = G_OBJECT(menu->data);
    }
    return found;
}

// Stops the menu from looking up, for every item it measures, the item among
// all its items to set its sensitivity: every item stays sensitive.
void spareTheMenuItsSearch(GObject* menu)
{
    const guint applyAttributes = g_signal_lookup("apply-attributes", GTK_TYPE_CELL_AREA);
    if (GtkCellArea* area = gtk_cell_layout_get_area(GTK_CELL_LAYOUT(menu)))
        g_signal_handlers_block_matched(area, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                        applyAttributes, 0, nullptr, nullptr, menu);
}

} // namespace

int AmbienceChooser::DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                                   wxClientDataType type)
{
    GtkComboBox* combo = GTK_COMBO_BOX(m_widget);
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GObject* menu = itemMenu(combo);
    if (!model || !GTK_IS_LIST_STORE(model) || !menu)
        return wxChoice::DoInsertItems(items, pos, clientData, type);

    // The box itself is as tall as a line of text and the window gives it its
    // width: measuring every item each time GTK asks its size is not needed.
    if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(combo)); shown && GTK_IS_CELL_VIEW(shown))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
    // The menu lets go of the items while they are added, and takes them
    // back all at once.
    g_object_set(menu, "model", nullptr, nullptr);
    filling = model;
    const int last = wxChoice::DoInsertItems(items, pos, clientData, type);
    filling = nullptr;
    // The box shows its choice from the list itself; the menu, which opens
    // on a click or a key, is needed only once the window is there.
    if (IsShownOnScreen())
        giveTheMenuItsItems();
    else
        CallAfter(&AmbienceChooser::giveTheMenuItsItems);
    return last;
}

void AmbienceChooser::giveTheMenuItsItems()
{
    GtkComboBox* combo = GTK_COMBO_BOX(m_widget);
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GObject* menu = itemMenu(combo);
    if (!model || !menu)
        return;
    GtkTreeModel* held = nullptr;
    g_object_get(menu, "model", &held, nullptr);
    if (held)
        g_object_unref(held);
    if (held == model)
        return;  // given already (an earlier call, or one queued before the window showed)
    g_object_set(menu, "model", model, nullptr);
    spareTheMenuItsSearch(menu);
}

void AmbienceChooser::GTKInsertComboBoxTextItem(unsigned int n, const wxString& text)
{
    if (!filling) {
        wxChoice::GTKInsertComboBoxTextItem(n, text);
        return;
    }
    // One insertion, where the combo box's own would insert and then change the row.
    gtk_list_store_insert_with_values(GTK_LIST_STORE(filling), nullptr, static_cast<gint>(n), m_stringCellIndex,
                                      static_cast<const char*>(text.utf8_str()), -1);
}
#endif
