// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the demo installation: the window background, the buttons,
// the start-up picture, one picture per ambience and the icons (the window's,
// and the desktop's in more sizes and as a scalable drawing).
#pragma once

#include <string>
#include <vector>

namespace qdemo {

// Sides of the square icons written as images/icon<side>.png.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 96, 128, 256};

// Writes everything under <outDir>/images/. `ambienceKeys` names the
// ambience pictures to draw (images/<key>.jpg). The icon is also written as
// images/icon.svg.
void writePictures(const std::string& outDir, const std::vector<std::string>& ambienceKeys);

}  // namespace qdemo
