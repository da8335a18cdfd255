// SPDX-License-Identifier: GPL-3.0-or-later
// Seeds that make the player's random source give a known draw.
#pragma once

#include <cstdint>

#include "audio/random_draw.h"

// A seed whose first draw is `r`.
inline std::uint32_t seedDrawingFirst(int r)
{
    for (std::uint32_t seed = 1;; ++seed) {
        RandomDraw probe(seed);
        if (probe.next() == r)
            return seed;
    }
}
