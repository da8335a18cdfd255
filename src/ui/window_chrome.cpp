// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own chrome: the painted background, dragging by the top strip
// (by the compositor on a Wayland desktop), and the close and minimise spots
// near the top right corner.
#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "ui/chrome.h"
#include "ui/compositor_move.h"
#include "ui/sorellan_window.h"
#include "ui/window_colours.h"

namespace {
// Without a background picture the window still shows its strip and where
// to close and minimise it: a plain drawing at the designed places.
void drawPlainChrome(wxDC& dc, wxSize area, const WindowScale& scale)
{
    const wxColour ground(14, 53, 80), strip(6, 19, 31), edge(61, 138, 168), mark(201, 221, 230);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ground));
    dc.DrawRectangle(wxPoint(0, 0), area);
    dc.SetBrush(wxBrush(strip));
    dc.DrawRectangle(0, 0, area.x, scale(dragStripHeight));
    dc.SetBrush(wxBrush(edge));
    dc.DrawRectangle(0, scale(dragStripHeight - 1), area.x, scale(1));

    // The spots' pixels in the window.
    const auto inWindow = [&scale](const wxRect& spot) {
        return wxRect(scale(spot.GetTopLeft()), scale(spot.GetBottomRight() + wxPoint(1, 1)) - wxPoint(1, 1));
    };
    const wxRect close = inWindow(closeSpot), minimise = inWindow(minimiseSpot);
    dc.SetPen(wxPen(mark, std::max(1, scale(2))));
    dc.DrawLine(close.GetTopLeft(), close.GetBottomRight());
    dc.DrawLine(close.GetTopRight(), close.GetBottomLeft());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(mark));
    dc.DrawRectangle(minimise.x, minimise.GetBottom() - scale(2) + 1, minimise.width, scale(2));
}
}

wxBitmap plainButtonFace(bool play, const WindowScale& scale)
{
    const int side = scale(32);
    wxBitmap face(side, side, 24);
    wxMemoryDC dc(face);
    dc.SetBackground(wxBrush(buttonColour));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(14, 53, 80)));
    if (play) {
        const wxPoint triangle[] = {scale(wxPoint(11, 8)), scale(wxPoint(11, 24)), scale(wxPoint(25, 16))};
        dc.DrawPolygon(3, triangle);
    } else {
        dc.DrawRectangle(scale(wxPoint(9, 9)), scale(wxSize(14, 14)));
    }
    dc.SelectObject(wxNullBitmap);
    return face;
}

void SorellanWindow::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Decoded at the first paint and kept: a repaint of the status line while
    // an ambience loads draws its part of the background and decodes nothing.
    const wxBitmap& background = backgroundPicture.at(scale);
    if (background.IsOk())
        dc.DrawBitmap(background, 0, 0, false);
    else
        drawPlainChrome(dc, GetClientSize(), scale);
}

wxVisualAttributes SorellanWindow::GetDefaultAttributes() const
{
    if (!themeAttributes)
        themeAttributes = wxFrame::GetDefaultAttributes();
    return *themeAttributes;
}

void SorellanWindow::onSysColourChanged(wxSysColourChangedEvent& event)
{
    themeAttributes.reset();
    event.Skip();
}

void SorellanWindow::onLeftDown(wxMouseEvent& event)
{
    const wxPoint designed = scale.toDesigned(event.GetPosition());
    // Where only the compositor places windows, it drags this one. A press on
    // a spot stays the window's own, for its release to count.
    const bool onSpot = chromeSpotAt(designed.x, designed.y) != ChromeSpot::None;
    if (startsDrag(designed.y) && !onSpot && placedByCompositor(this)) {
        beginCompositorMove(this, ClientToScreen(event.GetPosition()));
        return;
    }
    CaptureMouse();
    if (startsDrag(designed.y))
        dragging = true;
    dragOffset = ClientToScreen(event.GetPosition()) - GetPosition();
}

void SorellanWindow::onMotion(wxMouseEvent& event)
{
    if (event.Dragging() && event.LeftIsDown() && dragging)
        Move(ClientToScreen(event.GetPosition()) - dragOffset);
}

void SorellanWindow::onLeftUp(wxMouseEvent& event)
{
    dragging = false;
    const wxPoint designed = scale.toDesigned(event.GetPosition());
    switch (chromeSpotAt(designed.x, designed.y)) {
    case ChromeSpot::Close:
        Destroy();
        break;
    case ChromeSpot::Minimise:
        Iconize(true);
        break;
    case ChromeSpot::None:
        break;
    }
    if (HasCapture())
        ReleaseMouse();
}

void SorellanWindow::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture can go elsewhere without a release (the window iconised
    // while it holds it, say): the drag ends there.
    dragging = false;
}
