// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis decoding of arbitrary bytes read from a file, as the player reads
// a sound: it must not fail, and must either refuse the file untouched or
// give whole 16-bit samples in a format OpenAL takes.
#include <AL/al.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/sound_decoder.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile input("ogg");
    input.set(data, size);

    std::vector<char> pcm;
    int format = -1;
    int rate = -1;
    if (!decodeOggVorbis(input.path(), pcm, format, rate)) {
        if (!pcm.empty() || format != -1 || rate != -1)
            std::abort();
        return 0;
    }
    if (format != -1 || rate != -1) {
        if (format != AL_FORMAT_MONO16 && format != AL_FORMAT_STEREO16)
            std::abort();
        if (rate <= 0)
            std::abort();
    } else if (!pcm.empty()) {
        std::abort(); // samples without a format
    }
    if (pcm.size() % 2 != 0)
        std::abort();
    return 0;
}
