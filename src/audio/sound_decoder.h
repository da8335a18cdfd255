// Turning a sound file into what a voice plays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The last three characters of a path, in lower case ("ogg", "wav", ...);
// empty for a path shorter than three characters. No dot is looked for.
std::string soundType(std::string_view path);

// Decodes a whole Ogg Vorbis file into 16-bit signed little-endian PCM,
// interleaved, appended to `pcm`. `format` becomes AL_FORMAT_MONO16 for a
// one-channel stream and AL_FORMAT_STEREO16 otherwise, `rate` the stream's
// rate, both from the first logical stream. Returns false, leaving all three
// untouched, when the file cannot be opened or is not Ogg Vorbis. A read
// error part-way keeps the PCM decoded up to it.
bool decodeOggVorbis(const char* path, std::vector<char>& pcm, int& format, int& rate);
