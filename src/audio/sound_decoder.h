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
// one-channel first link and AL_FORMAT_STEREO16 otherwise, `rate` the first
// link's rate. More than two channels are mixed down to stereo by their
// Vorbis positions (centre and surrounds at -3 dB into their sides, the LFE
// left out); later links of a chain are mixed to the first link's channels
// and resampled to its rate. Returns false, leaving all three untouched,
// when the file cannot be opened or is not Ogg Vorbis. A damaged page loses
// only its own audio; a link that cannot be resampled, or a read error,
// ends the sound there, keeping the PCM decoded up to it.
bool decodeOggVorbis(const char* path, std::vector<char>& pcm, int& format, int& rate);
