// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces of a fixture installation that many tests need.
#pragma once

#include "support/temp_dir.h"

// The window's own pictures (background, Stop and Play faces, start-up
// picture) as small valid JPEGs, at the paths the window reads.
void writeWindowPictures(const TempDir& dir);
