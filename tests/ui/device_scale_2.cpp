// SPDX-License-Identifier: GPL-3.0-or-later
// Doubles the display's pixels for the whole test program, as a desktop's
// GDK_SCALE=2 does: set while the program is initialised, before the
// toolkit reads it.
#include <cstdlib>

namespace {
const int deviceScale = setenv("GDK_SCALE", "2", 1);
}
