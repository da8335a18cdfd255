// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pictures at the window's scale, decoded once and kept ready
// to draw.
#pragma once

#include <string>
#include <utility>

#include <wx/bitmap.h>

#include "ui/window_scale.h"

// The picture grown smoothly by the window's scale; at the designed scale
// the picture itself. An invalid bitmap stays invalid.
wxBitmap scaledBitmap(const wxBitmap& picture, const WindowScale& scale);

// A picture file read and decoded at its first use and kept as a bitmap at
// the scale it was asked for: it is read again only when it is asked for at
// another scale. A file that cannot be read is reported (by the picture
// reader) and tried again only at another scale.
class ScaledPicture {
public:
    explicit ScaledPicture(std::string path) : path(std::move(path)) {}

    const wxBitmap& at(const WindowScale& scale);

    // How many times the file has been read and decoded.
    int decodeCount() const { return decodes; }

private:
    std::string path;
    double factor = 0;  // the scale of `bitmap`; 0 before the first read
    wxBitmap bitmap;
    int decodes = 0;
};
