// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/installation_fixture.h"

#include "support/jpeg_fixture.h"
#include "ui/window_pictures.h"

// Fills a test's directory with four one-colour JPEGs, each a different colour, so a pixel is
// enough to tell which picture was drawn.
void writeWindowPictures(const TempDir& dir)
{
    dir.write(backgroundPicturePath, solidJpeg(64, 48, {20, 60, 90}));
    dir.write(stopButtonPicturePath, solidJpeg(16, 16, {200, 40, 40}));
    dir.write(playButtonPicturePath, solidJpeg(16, 16, {40, 200, 40}));
    dir.write(startPicturePath, solidJpeg(32, 16, {230, 230, 120}));
}
