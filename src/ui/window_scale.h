// SPDX-License-Identifier: GPL-3.0-or-later
// The window at a larger text size. Where the desktop's text is larger than
// the designed 96 dots per inch (GNOME's text scaling reaches the toolkit as
// Xft/DPI; GDK_DPI_SCALE), the whole window grows by that factor: its size,
// its positions and spacings, its pictures, its chrome and the sizes of its
// compact theme, so that the controls' text keeps its room and every control
// stays on its mark of the background. At factor 1 every number is the
// designed one.
#pragma once

#include <string>
#include <string_view>

#include <wx/gdicmn.h>

class WindowScale {
public:
    explicit WindowScale(double factor = 1.0) : scaleFactor(factor) {}

    double factor() const { return scaleFactor; }
    bool isDesigned() const { return scaleFactor == 1.0; }

    // A designed length, position or size in window pixels (rounded);
    // wxDefaultCoord stays as it is.
    int operator()(int designed) const;
    wxPoint operator()(wxPoint designed) const { return {(*this)(designed.x), (*this)(designed.y)}; }
    wxSize operator()(wxSize designed) const { return {(*this)(designed.x), (*this)(designed.y)}; }

    // The designed pixel that a window pixel shows.
    int toDesigned(int inWindow) const;
    wxPoint toDesigned(wxPoint inWindow) const { return {toDesigned(inWindow.x), toDesigned(inWindow.y)}; }

private:
    double scaleFactor;
};

// The factor for a text resolution of `dotsPerInch` (the toolkit's font
// resolution; 0 or less when unknown): how much larger than the designed 96
// dots per inch the text is, never below 1 and never so large that a window of
// `designed` size would not fit on a screen of `screen` size. Within 2% of 1
// it is 1: a rounding of the desktop's setting, not a larger text.
double textScaleFactor(double dotsPerInch, wxSize screen, wxSize designed);

// The factor of the desktop the window opens on, from the toolkit's font
// resolution and the size of the screen.
double desktopTextScaleFactor(wxSize designed);

class wxWindow;

// Makes a control with a line of text as tall as it is at the designed scale,
// grown by `scale`: its text grows with the desktop's, but the borders and
// padding of the toolkit's theme do not, so it would come out shorter and
// the rows below would creep up from their marks on the background. Never
// shorter than the control needs; nothing at the designed scale.
void growWithWindow(wxWindow* control, const WindowScale& scale);

// A style sheet with every length in px multiplied by `factor`, rounded to
// whole pixels (a nonzero length stays at least one pixel); at factor 1 the
// sheet itself.
std::string scaledCssLengths(std::string_view css, double factor);
