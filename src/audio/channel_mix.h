// SPDX-License-Identifier: GPL-3.0-or-later
// How the readers of sound files mix many channels down to stereo, and how
// they hand out 16-bit samples.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a channel sits, as a letter: L front left, R front right, C a
// centre, l and r the left and right surrounds, E the LFE, anything else
// nowhere.
struct SideGains {
    float left;
    float right;
};

// Fronts keep their level on their own side, a centre goes into both sides
// and a surround into its own at -3 dB, and the LFE and unplaced channels
// are left out.
inline SideGains sideGains(char place)
{
    constexpr float minus3dB = 0.70710678f;
    switch (place) {
    case 'L': return {1.0f, 0.0f};
    case 'R': return {0.0f, 1.0f};
    case 'C': return {minus3dB, minus3dB};
    case 'l': return {minus3dB, 0.0f};
    case 'r': return {0.0f, minus3dB};
    default: return {0.0f, 0.0f};
    }
}

// The places of a stream of three to eight channels, in the order the
// Vorbis format defines (Opus uses it too). Channels past the eighth have no
// position the format defines and are left out.
inline const char* vorbisChannelPlaces(int channels)
{
    static const char* const places[] = {"LCR", "LRlr", "LCRlr", "LCRlrE", "LCRlrCE", "LCRlrlrE"};
    return places[std::min(std::max(channels, 3), 8) - 3];
}

// `count` samples appended to `pcm` as 16-bit little-endian bytes: copied
// as they are where the machine's own order is that.
inline void appendShorts(std::vector<char>& pcm, const short* samples, std::size_t count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const auto* bytes = reinterpret_cast<const char*>(samples);
    pcm.insert(pcm.end(), bytes, bytes + 2 * count);
#else
    const std::size_t at = pcm.size();
    pcm.resize(at + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        pcm[at + 2 * i] = static_cast<char>(value & 0xff);
        pcm[at + 2 * i + 1] = static_cast<char>(value >> 8);
    }
#endif
}
