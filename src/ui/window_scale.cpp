// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_scale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <wx/window.h>

namespace {
constexpr double designedDotsPerInch = 96.0;
}

int WindowScale::operator()(int designed) const
{
    // wxDefaultCoord (-1) stays: the library's "default" is no length.
    if (isDesigned() || designed == wxDefaultCoord)
        return designed;
    return static_cast<int>(std::lround(designed * scaleFactor));
}

int WindowScale::toDesigned(int inWindow) const
{
    if (isDesigned())
        return inWindow;
    return static_cast<int>(std::floor(inWindow / scaleFactor));
}

double textScaleFactor(double dotsPerInch, wxSize screen, wxSize designed)
{
    if (dotsPerInch <= 0)
        return 1.0;
    double factor = dotsPerInch / designedDotsPerInch;
    if (screen.x > 0 && screen.y > 0 && designed.x > 0 && designed.y > 0)
        factor = std::min({factor, static_cast<double>(screen.x) / designed.x,
                           static_cast<double>(screen.y) / designed.y});
    if (factor < 1.02)
        return 1.0;
    return factor;
}

double desktopTextScaleFactor(wxSize designed)
{
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return 1.0;
    // Xft/DPI with GDK_DPI_SCALE applied, in the window's own pixels (a
    // GDK_SCALE of 2 takes its factor out: everything doubles together).
    const double dotsPerInch = gdk_screen_get_resolution(screen);
    GdkDisplay* display = gdk_screen_get_display(screen);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{};
    if (monitor)
        gdk_monitor_get_workarea(monitor, &area);
    return textScaleFactor(dotsPerInch, wxSize(area.width, area.height), designed);
}

namespace {
// The height of a line of the control's text at a resolution of `dotsPerInch`.
int lineHeight(GtkWidget* widget, double dotsPerInch)
{
    PangoContext* context = gtk_widget_create_pango_context(widget);
    pango_cairo_context_set_resolution(context, dotsPerInch);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    const int height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return height;
}
}

void growWithWindow(wxWindow* control, const WindowScale& scale)
{
    if (scale.isDesigned())
        return;
    GtkWidget* widget = control->GetHandle();
    GdkScreen* screen = gtk_widget_get_screen(widget);
    const int textNow = lineHeight(widget, gdk_screen_get_resolution(screen));
    const int textDesigned = lineHeight(widget, designedDotsPerInch);
    // A line of text inside the theme's borders and padding, at least: the
    // toolkit can ask for less where the text is larger than the window grows.
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GtkBorder border{}, padding{};
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    const int needed = std::max(control->GetBestSize().y,
                                textNow + border.top + border.bottom + padding.top + padding.bottom);
    const int designed = needed - (textNow - textDesigned);
    // Its size too: a sizer item of fixed minimum size takes the control's size.
    control->SetInitialSize(wxSize(control->GetMinSize().x, std::max(needed, scale(designed))));
}

std::string scaledCssLengths(std::string_view css, double factor)
{
    if (factor == 1.0)
        return std::string(css);
    std::string scaled;
    scaled.reserve(css.size() + css.size() / 8);
    std::size_t i = 0;
    while (i < css.size()) {
        // A number starts where no name or number goes on before it.
        const bool startsNumber = std::isdigit(static_cast<unsigned char>(css[i]))
            && (i == 0 || !(std::isalnum(static_cast<unsigned char>(css[i - 1])) || css[i - 1] == '.'
                            || css[i - 1] == '_' || css[i - 1] == '#'));
        if (!startsNumber) {
            scaled += css[i++];
            continue;
        }
        std::size_t end = i;
        while (end < css.size() && (std::isdigit(static_cast<unsigned char>(css[end])) || css[end] == '.'))
            ++end;
        if (css.compare(end, 2, "px") != 0
            || (end + 2 < css.size() && (std::isalnum(static_cast<unsigned char>(css[end + 2])) || css[end + 2] == '-'))) {
            scaled.append(css.substr(i, end - i));
            i = end;
            continue;
        }
        const double length = std::strtod(std::string(css.substr(i, end - i)).c_str(), nullptr);
        long pixels = std::lround(length * factor);
        if (length > 0 && pixels < 1)
            pixels = 1;
        scaled += std::to_string(pixels);
        scaled += "px";
        i = end + 2;
    }
    return scaled;
}
