// SPDX-License-Identifier: GPL-3.0-or-later
// Writers for the sound files of the demo installation.
#pragma once

#include <string>

#include "dsp.h"

namespace qdemo {

// Ogg Vorbis, VBR at the given quality (-0.1 .. 1.0). The stream serial is
// fixed by the caller so the same input always gives the same bytes.
void writeOggVorbis(const std::string& path, const Stereo& sound, int serial, float quality);

// 16-bit PCM stereo RIFF/WAVE.
void writeWav(const std::string& path, const Stereo& sound);

}  // namespace qdemo
