// SPDX-License-Identifier: GPL-3.0-or-later
// The window at larger text sizes: the numbers of the scale, then the real
// window at the desktop's text scales, read back from the controls and from
// the X server's screen.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None  // Xlib's; the chrome's spots have a None of their own

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "support/jpeg_fixture.h"
#include "support/text_scale.h"
#include "support/window_fixture.h"
#include "ui/chrome.h"
#include "ui/window_scale.h"

namespace {

// ---------------------------------------------------------------------------
// The numbers.

TEST(WindowScaleNumbers, LengthsRoundAndWindowPixelsMapBackToTheirDesignedPixel)
{
    const struct {
        double factor;
        int designed, inWindow;
    } lengths[] = {
        {1.0, 402, 402}, {1.0, 0, 0},     {1.25, 402, 503}, {1.25, 302, 378}, {1.5, 402, 603},
        {1.5, 5, 8},     {2.0, 302, 604}, {1.25, 1, 1},     {1.5, 1, 2},      {2.0, 1, 2},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(testing::Message() << c.factor << " x " << c.designed);
        EXPECT_EQ(WindowScale(c.factor)(c.designed), c.inWindow);
    }
    EXPECT_EQ(WindowScale(1.5)(wxDefaultCoord), wxDefaultCoord) << "the library's default is no length";
    EXPECT_EQ(WindowScale(1.5)(wxSize(150, -1)), wxSize(225, -1));

    // Every window pixel shows the designed pixel it lies in: the close
    // spot's designed x 383..389 covers window x 575..584 at 1.5.
    for (double factor : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        const WindowScale scale(factor);
        for (int x = 0; x < scale(402); ++x) {
            const int designed = scale.toDesigned(x);
            ASSERT_LE(designed * factor, x + 1e-9);
            ASSERT_GT((designed + 1) * factor, x);
        }
    }
    EXPECT_EQ(WindowScale(1.5).toDesigned(574), 382);
    EXPECT_EQ(WindowScale(1.5).toDesigned(575), 383);
    EXPECT_EQ(WindowScale(1.5).toDesigned(584), 389);
    EXPECT_EQ(WindowScale(1.5).toDesigned(585), 390);
}

TEST(WindowScaleNumbers, FactorFollowsTheTextResolutionWithinTheScreen)
{
    const wxSize designed(402, 302), screen(1280, 1024);
    const struct {
        double dotsPerInch;
        wxSize screen;
        double factor;
    } cases[] = {
        {96, screen, 1.0},      {120, screen, 1.25},       {144, screen, 1.5},     {192, screen, 2.0},
        {0, screen, 1.0},       {-1, screen, 1.0},         {72, screen, 1.0},      {97, screen, 1.0},
        {97.5, screen, 1.0},    {99, screen, 99.0 / 96},   {384, screen, 1280.0 / 402},
        {192, wxSize(600, 900), 600.0 / 402}, {192, wxSize(0, 0), 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dotsPerInch << " dpi on " << c.screen.x << "x" << c.screen.y);
        EXPECT_DOUBLE_EQ(textScaleFactor(c.dotsPerInch, c.screen, designed), c.factor);
    }
}

TEST(WindowScaleNumbers, StyleSheetLengthsGrowInWholePixels)
{
    const struct {
        double factor;
        const char* css;
        const char* scaled;
    } cases[] = {
        {1.5, "scale { min-height: 24px; padding: 0 4px; }", "scale { min-height: 36px; padding: 0 6px; }"},
        {1.25, "slider { margin: -5px 0; }", "slider { margin: -6px 0; }"},
        {1.25, "trough { border: 1px solid #5c5c5c; }", "trough { border: 1px solid #5c5c5c; }"},
        {2.0, "trough { border: 1px solid #5c5c5c; }", "trough { border: 2px solid #5c5c5c; }"},
        {1.5, "a { box-shadow: inset 0 0 0 8px #1f4f8a; }", "a { box-shadow: inset 0 0 0 12px #1f4f8a; }"},
        {1.25, "a { outline-width: 0.5px; }", "a { outline-width: 1px; }"},
        {2.0, "#q2px h2px { width: 10px }", "#q2px h2px { width: 20px }"},
        {2.0, "a { min-width: 12pxx; font-size: 10pt; }", "a { min-width: 12pxx; font-size: 10pt; }"},
        {1.5, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(scaledCssLengths(c.css, c.factor), c.scaled);
    }
    const std::string sheet = "#quenvale scale { min-height: 24px; margin: -5px 0; }";
    EXPECT_EQ(scaledCssLengths(sheet, 1.0), sheet);
}

// ---------------------------------------------------------------------------
// The window.

// What the X server's screen shows of a rectangle of the window (client
// coordinates), in the screen's own pixels: twice as many each way with
// GDK_SCALE=2.
wxImage onScreen(wxWindow* window, const wxRect& area)
{
    const int device = gdk_window_get_scale_factor(gtk_widget_get_window(window->GetHandle()));
    const wxPoint origin = window->ClientToScreen(area.GetTopLeft());
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), origin.x * device, origin.y * device,
                              area.width * device, area.height * device, AllPlanes, ZPixmap);
    if (!image)
        return wxImage();
    wxImage pixels(area.width * device, area.height * device);
    for (int y = 0; y < pixels.GetHeight(); ++y) {
        for (int x = 0; x < pixels.GetWidth(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.SetRGB(x, y, (p >> 16) & 255, (p >> 8) & 255, p & 255);
        }
    }
    XDestroyImage(image);
    return pixels;
}

struct Control {
    const char* what;
    int id;
};
const Control controls[] = {
    {"chooser", ID_AMBIENCE_CHOOSER},     {"master", ID_MASTER_SLIDER},
    {"intensity", ID_INTENSITY_SLIDER},   {"intensity auto", ID_INTENSITY_AUTO},
    {"activity", ID_ACTIVITY_SLIDER},     {"activity auto", ID_ACTIVITY_AUTO},
    {"stop", ID_STOP_BUTTON},             {"picture", wxID_STATIC},
    {"play", ID_PLAY_BUTTON},             {"status", ID_STATUS_LINE},
};

std::string describe(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class ScaledWindow : public WindowTest {
protected:
    std::map<int, wxRect> controlRects()
    {
        std::map<int, wxRect> rects;
        for (const Control& c : controls)
            rects[c.id] = window->FindWindow(c.id)->GetRect();
        return rects;
    }

    void openLaidOut()
    {
        openWindow();
        waitFor([this] { return window->statusLine->GetSize().y > 10; });
        pumpEvents();
    }
};

const double textScales[] = {1.0, 1.25, 1.5, 2.0};

// Every control whole, inside the window and clear of every other; each where
// the designed layout puts it, grown by the scale; the pictures grown with it.
TEST_F(ScaledWindow, EveryTextScaleGrowsTheWholeLayout)
{
    install.write("data/descriptor.lst", "Forest:forest.txt\n");
    writeStandardPictures();
    openLaidOut();
    const std::map<int, wxRect> designed = controlRects();
    closeWindow();

    for (double factor : textScales) {
        SCOPED_TRACE(testing::Message() << "text scale " << factor);
        TextScale text(factor);
        openLaidOut();
        const WindowScale scale(window->scale.factor());
        // As large as the text, unless the window would not fit on the screen.
        const wxRect screen = wxDisplay(0u).GetGeometry();
        EXPECT_DOUBLE_EQ(scale.factor(), std::min({factor, screen.width / 402.0, screen.height / 302.0}));
        const double grown = scale.factor();
        EXPECT_EQ(window->GetClientSize(), scale(wxSize(402, 302)));
        EXPECT_EQ(window->GetSize(), scale(wxSize(402, 302)));

        const std::map<int, wxRect> rects = controlRects();
        const wxRect inside(wxPoint(0, 0), window->GetClientSize());
        for (const Control& c : controls) {
            SCOPED_TRACE(c.what);
            const wxRect rect = rects.at(c.id), at1 = designed.at(c.id);
            std::printf("%.2f %-15s %-16s (designed %s)\n", factor, c.what, describe(rect).c_str(),
                        describe(at1).c_str());
            EXPECT_TRUE(inside.Contains(rect)) << describe(rect);
            wxWindow* control = window->FindWindow(c.id);
            EXPECT_GE(rect.width, control->GetBestSize().x) << "cut: best size " << control->GetBestSize().x;
            if (c.id != ID_STATUS_LINE) {  // its text is checked below, as it is shown
                EXPECT_GE(rect.height, control->GetBestSize().y) << "cut: best size " << control->GetBestSize().y;
            }
            for (const Control& other : controls) {
                if (other.id != c.id) {
                    EXPECT_FALSE(rect.Intersects(rects.at(other.id))) << "covers the " << other.what;
                }
            }
            // Where the designed layout puts it, grown: the theme's borders do
            // not grow with the text, and each grown length is rounded. (A
            // window that the screen keeps smaller than its text has no such
            // places.)
            if (grown != factor)
                continue;
            const double slack = 4 * grown + 2;
            EXPECT_NEAR(rect.x, at1.x * grown, slack) << describe(rect);
            EXPECT_NEAR(rect.y, at1.y * grown, slack) << describe(rect);
            EXPECT_NEAR(rect.GetRight() + 1, (at1.GetRight() + 1) * grown, slack) << describe(rect);
            // The status line, the last row, may be taller where the toolkit asks
            // for more room for its text.
            if (c.id != ID_STATUS_LINE) {
                EXPECT_NEAR(rect.GetBottom() + 1, (at1.GetBottom() + 1) * grown, slack) << describe(rect);
            }
        }
        // The picture control's bitmap is in the display's pixels.
        const int device = static_cast<int>(window->GetContentScaleFactor());
        EXPECT_EQ(window->pictureBitmap->GetBitmap().GetSize(), scale(wxSize(200, 106)) * device);
        for (int id : {ID_STOP_BUTTON, ID_PLAY_BUTTON})
            EXPECT_EQ(wxDynamicCast(window->FindWindow(id), wxBitmapButton)->GetBitmapLabel().GetSize(),
                      scale(wxSize(32, 32)));

        window->statusLine->SetValue("Finished Loading Audio Data...");
        pumpEvents();
        const StatusText shown = statusText(window->statusLine);
        EXPECT_TRUE(shown.whole()) << "text " << describe(shown.ink) << " in " << describe(shown.area);
        closeWindow();
    }
}

// The background is drawn grown in step with where the window takes its
// presses: every window pixel shows the picture's pixel that the strip and
// spots take it for. The picture is of 8 x 8 blocks in alternating colours
// (the spots and the strip's edge fall inside blocks), so a picture drawn a
// pixel off shows at every block edge.
wxColour blockColour(int x, int y)
{
    return wxColour((x / 8) % 2 ? 200 : 40, (y / 8) % 2 ? 180 : 70, 110);
}

TEST_F(ScaledWindow, BackgroundGrowsInStepWithTheStripAndSpots)
{
    writeStandardPictures();
    install.write("images/ocean_image.jpg", encodeJpeg(402, 302, [](int x, int y) {
                      const wxColour c = blockColour(x, y);
                      return Rgb{c.Red(), c.Green(), c.Blue()};
                  }));
    for (double factor : textScales) {
        SCOPED_TRACE(testing::Message() << "text scale " << factor);
        TextScale text(factor);
        openLaidOut();
        window->Raise();
        window->Refresh();
        window->Update();
        pumpEvents();
        const WindowScale& scale = window->scale;
        const wxSize area = window->GetClientSize();
        const wxImage shot = onScreen(window, wxRect(wxPoint(0, 0), area));
        ASSERT_TRUE(shot.IsOk());
        const int device = shot.GetWidth() / area.x;
        // The top rows, where the strip and the spots are, and the margin on the left.
        int compared = 0;
        const int reach = static_cast<int>(std::ceil(factor));
        for (const wxRect& part : {wxRect(0, 0, area.x, scale(40)), wxRect(0, 0, scale(40), area.y)}) {
            for (int y = part.y; y < part.GetBottom(); ++y) {
                for (int x = part.x; x < part.GetRight(); ++x) {
                    const wxPoint d = scale.toDesigned(wxPoint(x, y));
                    // Away from block edges, where the grown picture blends two blocks.
                    if (blockColour(scale.toDesigned(x - reach), d.y) != blockColour(scale.toDesigned(x + reach), d.y)
                        || blockColour(d.x, scale.toDesigned(y - reach)) != blockColour(d.x, scale.toDesigned(y + reach)))
                        continue;
                    const wxColour expected = blockColour(d.x, d.y);
                    const int sx = x * device, sy = y * device;
                    const int off = std::max({std::abs(shot.GetRed(sx, sy) - expected.Red()),
                                              std::abs(shot.GetGreen(sx, sy) - expected.Green()),
                                              std::abs(shot.GetBlue(sx, sy) - expected.Blue())});
                    ASSERT_LE(off, 24) << "window pixel " << x << "," << y << " (designed " << d.x << "," << d.y
                                       << ")";
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, area.x * scale(20));
        closeWindow();
    }
}

// A press in the strip drags at every scale, one just below it does not, and
// a release on the close spot's grown place closes the window.
TEST_F(ScaledWindow, StripAndCloseSpotActAtTheirGrownPlaces)
{
    writeStandardPictures();
    for (double factor : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "text scale " << factor);
        TextScale text(factor);
        openLaidOut();
        const WindowScale& scale = window->scale;
        const auto mouse = [this](wxEventType type, int x, int y) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(x, y));
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(window);
            window->GetEventHandler()->ProcessEvent(event);
        };
        const struct {
            int y;
            bool drags;
        } presses[] = {{scale(dragStripHeight) - 1, true}, {scale(dragStripHeight), false}, {0, true}};
        for (const auto& press : presses) {
            SCOPED_TRACE(press.y);
            mouse(wxEVT_LEFT_DOWN, scale(120), press.y);
            EXPECT_EQ(window->dragging, press.drags);
            mouse(wxEVT_LEFT_UP, scale(120), press.y);
            EXPECT_FALSE(window->dragging);
        }
        // Between the spots, and just outside the close spot: nothing.
        for (wxPoint designed : {wxPoint(380, 6), wxPoint(390, 6), wxPoint(386, 10)}) {
            mouse(wxEVT_LEFT_UP, scale(designed.x), scale(designed.y));
            EXPECT_FALSE(wxPendingDelete.Member(window)) << designed.x << "," << designed.y;
        }
        // The last window pixel of the designed pixel (389, 9).
        const int lastX = static_cast<int>(std::ceil(390 * scale.factor())) - 1;
        const int lastY = static_cast<int>(std::ceil(10 * scale.factor())) - 1;
        mouse(wxEVT_LEFT_UP, lastX, lastY);
        EXPECT_TRUE(wxPendingDelete.Member(window)) << "the close spot's last window pixel did not close it";
        pumpEvents();  // the window deletes itself
        window = nullptr;
    }
}

} // namespace
