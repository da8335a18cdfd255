#include "support/ogg_fixture.h"

#include <ogg/ogg.h>

#include "ogg_writer/ogg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

// libvorbisenc 1.3.7 leaks one block of its setup for more than two channels
// (vorbis_info_clear does not free it); keep LeakSanitizer from failing the
// tests on it. Without a sanitizer this is an unused function.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}

namespace fixture {

namespace {

// The fixtures' encoder settings: quality 0.3.
constexpr float quality = 0.3f;

} // namespace

std::vector<float> tones(int channels, long rate, long frames)
{
    const double pi = 3.14159265358979323846;
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    std::uint32_t noise = 12345;
    for (long f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const double hz = 220.0 * (c + 1) + 37.0 * c;
            // A little hiss on top, so the encoder has something to spend
            // bits on and a few seconds fill many pages.
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.1;
            samples[static_cast<std::size_t>(f * channels + c)] =
                static_cast<float>(0.4 * std::sin(2.0 * pi * hz * static_cast<double>(f) / static_cast<double>(rate)) + hiss);
        }
    }
    return samples;
}

std::string oggVorbis(int channels, long rate, const std::vector<float>& samples, int serial)
{
    if (channels <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("samples are not whole frames");
    return oggwriter::encodeOggVorbis(samples, channels, rate, serial, quality);
}

std::string oggVorbisTones(int channels, long rate, long frames, int serial)
{
    return oggVorbis(channels, rate, tones(channels, rate, frames), serial);
}

std::string oggVorbisHeadersOnly(int channels, long rate, int serial)
{
    oggwriter::OggVorbisEncoder encoder(channels, rate, serial, quality);
    encoder.headers(true);
    return encoder.bytes();
}

std::string chainedOggVorbis(int firstChannels, long firstRate, long firstFrames,
                             int secondChannels, long secondRate, long secondFrames)
{
    return oggVorbisTones(firstChannels, firstRate, firstFrames, 1)
         + oggVorbisTones(secondChannels, secondRate, secondFrames, 2);
}

std::size_t oggAudioStart(const std::string& bytes)
{
    std::size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        std::int64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | static_cast<unsigned char>(bytes[at + 6 + static_cast<std::size_t>(i)]);
        if (granule != 0)
            return at; // header pages carry granule position 0
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            body += static_cast<unsigned char>(bytes[at + 27 + i]);
        at += 27 + segments + body;
    }
    return std::min(at, bytes.size());
}

std::string cutOff(const std::string& bytes, std::size_t keep)
{
    return bytes.substr(0, std::min(keep, bytes.size()));
}

std::string cutInHalf(const std::string& bytes)
{
    const std::size_t audio = oggAudioStart(bytes);
    return cutOff(bytes, audio + (bytes.size() - audio) / 2);
}

std::string withLastGranule(std::string bytes, long long granule)
{
    std::size_t at = 0, last = std::string::npos, lastSize = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            body += static_cast<unsigned char>(bytes[at + 27 + i]);
        last = at;
        lastSize = 27 + segments + body;
        at += lastSize;
    }
    if (last == std::string::npos || last + lastSize > bytes.size())
        throw std::invalid_argument("no whole Ogg page");
    for (std::size_t i = 0; i < 8; ++i)
        bytes[last + 6 + i] = static_cast<char>((static_cast<unsigned long long>(granule) >> (8 * i)) & 0xff);

    ogg_page page;
    const std::size_t header = 27 + static_cast<unsigned char>(bytes[last + 26]);
    page.header = reinterpret_cast<unsigned char*>(&bytes[last]);
    page.header_len = static_cast<long>(header);
    page.body = reinterpret_cast<unsigned char*>(&bytes[last + header]);
    page.body_len = static_cast<long>(lastSize - header);
    ogg_page_checksum_set(&page);
    return bytes;
}

std::string damaged(std::string bytes, std::size_t offset)
{
    if (offset < bytes.size())
        bytes[offset] = static_cast<char>(~bytes[offset]);
    return bytes;
}

} // namespace fixture
