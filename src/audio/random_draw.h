// SPDX-License-Identifier: GPL-3.0-or-later
// The one pseudo-random generator of the player: integers uniform over
// 0..32767. The window seeds it from the clock; a test seeds it, or copies it
// to know the draws that are coming.
#pragma once

#include <cstdint>
#include <random>

class RandomDraw {
public:
    static constexpr int maxDraw = 32767;

    explicit RandomDraw(std::uint32_t seed = 1) : engine(seed) {}
    void seed(std::uint32_t value) { engine.seed(value); }

    // The top 15 bits of a 32-bit Mersenne Twister output: exactly uniform.
    int next() { return static_cast<int>(engine() >> 17); }

private:
    std::mt19937 engine;
};
