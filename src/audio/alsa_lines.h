// SPDX-License-Identifier: GPL-3.0-or-later
// ALSA's error lines, each written on standard error once. Without a sound
// server every attempt to open an output through ALSA makes it write the
// same lines again, one attempt after another for as long as the player
// runs; the player passes each distinct line on once, worded as ALSA does.
#pragma once

// Takes over ALSA's error handler, once OpenAL Soft has loaded ALSA; does
// nothing while it has not, nor without ALSA. Any thread may call it, as
// often as it likes.
void writeAlsaLinesOnce();
