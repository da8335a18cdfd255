// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small baseline JPEG pictures by plain code, for the window tests.
// Every 8 x 8 block is stored as its mean colour (DC coefficients only), which
// is all a test needs to tell one picture from another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct Rgb {
    std::uint8_t r, g, b;
};

std::string encodeJpeg(int width, int height, const std::function<Rgb(int x, int y)>& pixel);

// A picture of one colour.
std::string solidJpeg(int width, int height, Rgb colour);
