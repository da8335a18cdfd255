// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own pictures, relative to the working directory. Every one is
// read as JPEG, whatever its name says; quenvale-check reads the same paths.
#pragma once

inline constexpr const char* backgroundPicturePath = "./images/ocean_image.jpg";
inline constexpr const char* stopButtonPicturePath = "images/stopbutton.jpg";
inline constexpr const char* playButtonPicturePath = "images/playbutton.jpg";
inline constexpr const char* startPicturePath = "images/ulbrin.jpg";
