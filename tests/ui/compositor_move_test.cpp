// SPDX-License-Identifier: GPL-3.0-or-later
// Who moves the window on a strip drag. On the test display, a plain X
// server, it is the player: it places its window itself, as the drag tests
// under Xvfb and openbox show. (On XWayland it is the compositor: see the
// drags on weston in tests/app/xwayland_test.cpp.)
#include <gtest/gtest.h>

#include "support/window_fixture.h"
#include "ui/compositor_move.h"

namespace {

TEST_F(WindowTest, OnAPlainXServerThePlayerPlacesItsOwnWindow)
{
    openWindow();
    EXPECT_FALSE(placedByCompositor(window));
}

} // namespace
