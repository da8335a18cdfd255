// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scaled_picture.h"

#include <algorithm>

#include <wx/image.h>

#include "ui/pictures.h"

wxBitmap scaledBitmap(const wxBitmap& picture, const WindowScale& scale)
{
    if (scale.isDesigned() || !picture.IsOk())
        return picture;
    const wxSize size = scale(picture.GetSize());
    // wxImage::Scale needs positive sides, hence at least 1 pixel each.
    return wxBitmap(picture.ConvertToImage().Scale(std::max(size.x, 1), std::max(size.y, 1),
                                                   wxIMAGE_QUALITY_HIGH));
}

const wxBitmap& ScaledPicture::at(const WindowScale& scale)
{
    if (factor != scale.factor()) {
        bitmap = scaledBitmap(readJpegBitmap(path), scale);
        // Set after a failed read too, or each call at this scale would log the error again.
        factor = scale.factor();
        ++decodes;
    }
    // A later call at another scale replaces the bitmap behind this reference.
    return bitmap;
}
