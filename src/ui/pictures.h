// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the window: every one is read as JPEG, whatever its name says.
#pragma once

#include <string>
#include <wx/bitmap.h>
#include <wx/iconbndl.h>

// A bitmap read from the file at `path` (bytes, relative to the working
// directory) as a JPEG picture; not valid when the file is missing or is not a
// readable JPEG picture. A missing file is reported to the library's error log.
wxBitmap readJpegBitmap(const std::string& path);

// A bitmap read from the file at `path` as a PNG picture through the same
// reader (a regular file, within the size limit); not valid otherwise, and
// nothing is logged: the window icon's sizes are each optional.
wxBitmap readPngBitmapQuietly(const std::string& path);

// The window icon in every size the installation ships (images/iconN.png);
// sizes without a readable file are left out.
wxIconBundle windowIcons();

// The bitmap itself when valid, else a blank one that controls accept and that
// shows nothing.
wxBitmap displayableBitmap(const wxBitmap& bitmap);
