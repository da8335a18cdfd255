// SPDX-License-Identifier: GPL-3.0-or-later
// The two kinds of SoundReader behind openSound, for sound_decoder.cpp.
#pragma once

#include <memory>
#include <string>

#include "audio/sound_decoder.h"
#include "catalogue/file_bytes.h"

// An Ogg Vorbis reader of the open regular file `file`, which it takes over
// when it accepts the stream. When libvorbisfile finds no Vorbis in it,
// `file` is given back, at its start, and `notVorbis` set; for any other
// refusal the reader is null and `problem` says why.
std::unique_ptr<SoundReader> openOggVorbisReader(FileDescriptor& file, const std::string& path,
                                                 SoundProblem& problem, bool& notVorbis);

// A libsndfile reader of the open regular file `file`; null with `problem`
// set when libsndfile cannot read it.
std::unique_ptr<SoundReader> openSndfileReader(FileDescriptor file, SoundProblem& problem);
