// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a picture file reads as JPEG. The player reads every picture through
// wxWidgets' JPEG handler, which is libjpeg underneath; the check asks libjpeg
// directly, so it needs no window library: a fatal libjpeg error is a picture
// the player cannot show.
#pragma once

#include <string>
#include <string_view>

// Decodes the whole picture; empty when it reads, else libjpeg's reason.
std::string jpegProblem(std::string_view bytes);
