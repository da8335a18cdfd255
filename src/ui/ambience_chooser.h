// SPDX-License-Identifier: GPL-3.0-or-later
// The ambience chooser: a wxChoice that shows a catalogue of thousands of
// ambiences as quickly as one of ten.
#pragma once

#include <wx/choice.h>

// GTK's combo box keeps a menu item for every item. Filled one item at a time,
// its menu searches all the items it has at every insertion, and measuring
// the box or its menu asks the same search for every item again: a catalogue
// of 10,000 ambiences took minutes to show. This chooser hands the menu all
// the items at once, spares it the search, which only keeps each item's
// sensitivity (that never changes here), and sizes the box by a line of text
// instead of measuring every item (the window gives it its width). The
// menu makes an item for every ambience when it takes them, which is most of
// the start with thousands: filled before the window is first shown, the
// menu takes them once the window is on the screen.
class AmbienceChooser : public wxChoice {
public:
    AmbienceChooser(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    const wxArrayString& choices, long style, const wxValidator& validator,
                    const wxString& name);

protected:
    // The theme's size around a line of text; the width is the window's to
    // give, so no item is measured.
    wxSize DoGetBestSize() const override;
#ifdef __WXGTK3__
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override;
    void GTKInsertComboBoxTextItem(unsigned int n, const wxString& text) override;

private:
    // Gives the menu the items, if it has not got them.
    void giveTheMenuItsItems();

    void* filling = nullptr;  // the GtkListStore being filled, while it is
#endif
};
