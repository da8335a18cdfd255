// SPDX-License-Identifier: GPL-3.0-or-later
// The presses that the drag tests make wherever the window runs: on a plain
// X server, where the player moves its window, and on a Wayland desktop,
// where the compositor does.
#pragma once

#include <vector>

#include "ui/e2e/x_session.h"

namespace e2e {

// A left press in the strip at `start` (client), then pointer moves, each
// from the press point: the window follows every one.
struct StripDrag {
    Point start;
    std::vector<Point> travels;
};

inline const std::vector<StripDrag> stripDrags = {
    {{20, 29}, {{1, 0}, {37, 23}, {-80, 51}, {5, -9}}},
    {{0, 0}, {{-3, -4}, {60, 2}}},
    {{200, 15}, {{0, 1}, {-120, -90}}},
    {{401, 29}, {{17, 33}}},
};

// Presses that move no window, moved by `otherPressTravel` and released.
struct OtherPress {
    const char* what;
    Point start;
    int button;
    bool opensMenu;  // the window's popup menu
};

inline const std::vector<OtherPress> otherPresses = {
    {"left press just below the strip", {20, 30}, 1, false},
    {"left press low on the background", {20, 280}, 1, false},
    {"right press in the strip", {20, 5}, 3, true},
    {"middle press in the strip", {20, 5}, 2, false},
};
inline constexpr Point otherPressTravel{60, 45};

// The strip drag after each other press, which shows where the window was.
inline constexpr Point sentinelTravel{-7, 5};

} // namespace e2e
