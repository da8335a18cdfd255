// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pictures.h"

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/translation.h>

#include "catalogue/file_bytes.h"
#include "ui/text_bytes.h"

wxBitmap readJpegBitmap(const std::string& path)
{
    // Read through the C library so that the path reaches the file system
    // byte for byte, then decode from memory.
    const FileReadResult file = readFileBytes(path, pictureFileLimit);
    if (!file.bytes) {
        wxLogError(_("Failed to load image from file \"%s\": %s."), pathToText(path),
                   fileReadProblem(file.error, pictureFileLimit));
        return wxBitmap();
    }
    wxMemoryInputStream stream(file.bytes->data(), file.bytes->size());
    wxImage image;
    {
        // The JPEG handler's own complaints about a bad file are one line
        // more than the one we log.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_JPEG)) {
            image = wxImage();
        }
    }
    if (!image.IsOk()) {
        wxLogError(_("Failed to load image from file \"%s\": not a JPEG picture."), pathToText(path));
        return wxBitmap();
    }
    return wxBitmap(image);
}

wxBitmap readPngBitmapQuietly(const std::string& path)
{
    const FileReadResult file = readFileBytes(path, pictureFileLimit);
    if (!file.bytes)
        return wxBitmap();
    wxMemoryInputStream stream(file.bytes->data(), file.bytes->size());
    wxImage image;
    wxLogNull quiet;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

wxBitmap displayableBitmap(const wxBitmap& bitmap)
{
    if (bitmap.IsOk())
        return bitmap;
    wxImage blank(1, 1);
    blank.InitAlpha();
    blank.SetAlpha(0, 0, 0);
    return wxBitmap(blank);
}

wxIconBundle windowIcons()
{
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64, 96}) {
        const wxBitmap picture = readPngBitmapQuietly("images/icon" + std::to_string(size) + ".png");
        if (!picture.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(picture);
        if (icon.IsOk())
            icons.AddIcon(icon);
    }
    return icons;
}
