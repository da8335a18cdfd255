// The window's own chrome: the painted background, dragging by the top strip
// (by the compositor on a Wayland desktop), and the close and minimise spots
// near the top right corner.
#include <wx/dcclient.h>

#include "ui/chrome.h"
#include "ui/compositor_move.h"
#include "ui/sorellan_window.h"

void SorellanWindow::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Read anew for every paint: the picture is installation data that may change.
    const wxBitmap background = loadJpegBitmap(backgroundPicturePath);
    if (background.IsOk())
        dc.DrawBitmap(background, 0, 0, false);
}

void SorellanWindow::onLeftDown(wxMouseEvent& event)
{
    // Where only the compositor places windows, it drags this one. A press on
    // a spot stays the window's own, for its release to count.
    const bool onSpot = chromeSpotAt(event.GetX(), event.GetY()) != ChromeSpot::None;
    if (startsDrag(event.GetY()) && !onSpot && placedByCompositor(this)) {
        beginCompositorMove(this, ClientToScreen(event.GetPosition()));
        return;
    }
    CaptureMouse();
    if (startsDrag(event.GetY()))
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
    switch (chromeSpotAt(event.GetX(), event.GetY())) {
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
