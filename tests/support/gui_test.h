// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the window tests: a wait that pumps events until a
// condition holds.
#pragma once

#include <chrono>
#include <functional>

#include "support/temp_dir.h"

// Pumps the event loop until `condition` holds or `timeout` passes; returns
// whether it held. No fixed sleeps: the test goes on as soon as it can.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Lets pending events, idle handlers and deferred deletions run.
void pumpEvents();
