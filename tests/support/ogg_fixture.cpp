// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ogg_fixture.h"

#include <ogg/ogg.h>

#include "ogg_writer/ogg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

// libvorbisenc 1.3.7 leaks one block of its setup for more than two channels
// (vorbis_info_clear does not free it, in vorbis_encode_setup_init); keep
// LeakSanitizer from failing the tests on it. By the library's name, which
// matches without symbolizing (the sanitized tests run without). Without a
// sanitizer this is an unused function.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisenc.so\n";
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
    // Fixed start value, advanced once per sample across all channels: a longer call with the same
    // channels and rate begins with the same samples as a shorter one.
    std::uint32_t noise = 12345;
    for (long f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Channels 0, 1 and 2 get 220, 477 and 734 Hz; the extra 37 keeps the upper tones from
            // being exact multiples of the first.
            const double hz = 220.0 * (c + 1) + 37.0 * c;
            // A little hiss on top, so the encoder has something to spend
            // bits on and a few seconds fill many pages.
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits scaled by 2^24 give [0, 1), so the hiss stays within 0.05 of zero
            // and the sum with the 0.4 sine within 0.45.
            const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.1;
            samples[static_cast<std::size_t>(f * channels + c)] =
                static_cast<float>(0.4 * std::sin(2.0 * pi * hz * static_cast<double>(f) / static_cast<double>(rate)) + hiss);
        }
    }
    return samples;
}

std::string oggVorbis(int channels, long rate, const std::vector<float>& samples, int serial)
{
    // The sign test comes first, as it guards the remainder against a zero divisor. An empty
    // sample vector passes as zero frames.
    if (channels <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("samples are not whole frames");
    return oggwriter::encodeOggVorbis(samples, channels, rate, serial, quality);
}

std::string oggVorbisTones(int channels, long rate, long frames, int serial)
{
    return oggVorbis(channels, rate, tones(channels, rate, frames), serial);
}

std::vector<float> sines(const std::vector<double>& hz, long rate, long frames, double amplitude)
{
    const double pi = 3.14159265358979323846;
    const std::size_t channels = hz.size();
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (long f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channels; ++c) {
            samples[static_cast<std::size_t>(f) * channels + c] = static_cast<float>(
                amplitude * std::sin(2.0 * pi * hz[c] * static_cast<double>(f) / static_cast<double>(rate)));
        }
    }
    return samples;
}

std::string oggVorbisSines(const std::vector<double>& hz, long rate, long frames, double amplitude, int serial)
{
    // An empty hz means zero channels, which oggVorbis refuses with invalid_argument.
    return oggVorbis(static_cast<int>(hz.size()), rate, sines(hz, rate, frames, amplitude), serial);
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
    // The serial numbers differ because a reader tells the links of a chained file apart by them.
    return oggVorbisTones(firstChannels, firstRate, firstFrames, 1)
         + oggVorbisTones(secondChannels, secondRate, secondFrames, 2);
}

std::vector<OggPage> oggPages(const std::string& bytes)
{
    std::vector<OggPage> pages;
    std::size_t at = 0;
    // A page header has 27 fixed bytes, the last being the number of entries in the segment table
    // that follows. The size test keeps that byte readable.
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        const std::size_t body = at + 27 + segments;
        if (body > bytes.size())
            break;
        // The body's length is the sum of the segment table: entries 255, 255 and 10 make 520
        // bytes, and a page of 27 + 3 + 520 = 550. Checksums aren't looked at, so a page with a
        // damaged body is still listed.
        std::size_t bodySize = 0;
        for (std::size_t i = 0; i < segments; ++i)
            bodySize += static_cast<unsigned char>(bytes[at + 27 + i]);
        if (body + bodySize > bytes.size())
            break;
        // The granule position is little-endian in bytes 6 to 13, so it is gathered from the
        // highest byte down. All bits set reads as -1, the mark of a page on which no packet ends;
        // firstAudioPage counts that as audio.
        std::uint64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | static_cast<unsigned char>(bytes[at + 6 + static_cast<std::size_t>(i)]);
        pages.push_back({at, body + bodySize - at, body, static_cast<long long>(granule)});
        at = body + bodySize;
    }
    return pages;
}

std::size_t firstAudioPage(const std::vector<OggPage>& pages)
{
    // Header pages carry granule position 0.
    return static_cast<std::size_t>(
        std::find_if(pages.begin(), pages.end(), [](const OggPage& page) { return page.granule != 0; })
        - pages.begin());
}

std::size_t oggAudioStart(const std::string& bytes)
{
    const std::vector<OggPage> pages = oggPages(bytes);
    const std::size_t first = firstAudioPage(pages);
    // Without an audio page this is the file's size, and cutInHalf then keeps the whole file.
    return first < pages.size() ? pages[first].offset : bytes.size();
}

std::string cutOff(const std::string& bytes, std::size_t keep)
{
    return bytes.substr(0, std::min(keep, bytes.size()));
}

std::string cutInHalf(const std::string& bytes)
{
    const std::size_t audio = oggAudioStart(bytes);
    // The headers are kept whole and only the rest is halved: with audio from 4000 in a file of
    // 10000 bytes, 7000 remain. The cut may fall inside a page.
    return cutOff(bytes, audio + (bytes.size() - audio) / 2);
}

namespace {

// Makes a page's checksum match its bytes again after a change.
void resealPage(std::string& bytes, const OggPage& at)
{
    // The page points straight into bytes, so libogg writes the new checksum in place. The offsets
    // in `at` must still fit, so edits before this call may change bytes but not move them.
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&bytes[at.offset]);
    page.header_len = static_cast<long>(at.body - at.offset);
    page.body = reinterpret_cast<unsigned char*>(&bytes[at.body]);
    page.body_len = static_cast<long>(at.offset + at.size - at.body);
    ogg_page_checksum_set(&page);
}

} // namespace

std::string withLastGranule(std::string bytes, long long granule)
{
    const std::vector<OggPage> pages = oggPages(bytes);
    if (pages.empty())
        throw std::invalid_argument("no whole Ogg page");
    const OggPage& last = pages.back();
    // Little-endian, as oggPages reads it. The unsigned cast lets negative values through
    // unchanged: -1 becomes eight 0xff bytes. In a chained file only the last link is affected.
    for (std::size_t i = 0; i < 8; ++i)
        bytes[last.offset + 6 + i] = static_cast<char>((static_cast<unsigned long long>(granule) >> (8 * i)) & 0xff);
    resealPage(bytes, last);
    return bytes;
}

std::string withoutEndOfStream(std::string bytes)
{
    const std::vector<OggPage> pages = oggPages(bytes);
    if (pages.empty())
        throw std::invalid_argument("no whole Ogg page");
    const OggPage& last = pages.back();
    // Byte 5 holds the header's flags; clearing 0x04 alone keeps the continued-packet and
    // first-page flags.
    bytes[last.offset + 5] = static_cast<char>(bytes[last.offset + 5] & ~0x04);
    resealPage(bytes, last);
    return bytes;
}

std::string withRate(std::string bytes, unsigned long rate)
{
    const std::vector<OggPage> pages = oggPages(bytes);
    // The identification header is the first page's only packet: type 1,
    // "vorbis", a 32-bit version, the channel count, then the rate.
    if (pages.empty() || pages[0].size - (pages[0].body - pages[0].offset) < 16
        || bytes.compare(pages[0].body, 7, "\x01vorbis") != 0)
        throw std::invalid_argument("no Vorbis identification header");
    // The rate follows 7 bytes of type and name, 4 of version and 1 of channel count, hence offset
    // 12 and the 16-byte minimum above. 44100 is stored as 44 AC 00 00. Only the first link of a
    // chained file changes.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[pages[0].body + 12 + i] = static_cast<char>((rate >> (8 * i)) & 0xff);
    resealPage(bytes, pages[0]);
    return bytes;
}

std::string damaged(std::string bytes, std::size_t offset)
{
    // Inverting all eight bits is certain to change the byte, whatever it was. An offset past the
    // end returns the file as it was.
    if (offset < bytes.size())
        bytes[offset] = static_cast<char>(~bytes[offset]);
    return bytes;
}

std::string withDamagedPage(std::string bytes, std::size_t index)
{
    const std::vector<OggPage> pages = oggPages(bytes);
    // With at least 16 body bytes the eight inverted ones stay inside the body: for exactly 16
    // they are bytes 4 to 11. Header and segment table stay intact, so the page's length can still
    // be read.
    if (index >= pages.size() || pages[index].offset + pages[index].size - pages[index].body < 16)
        throw std::invalid_argument("no such Ogg page, or one too small to damage");
    const OggPage& page = pages[index];
    const std::size_t middle = page.body + (page.offset + page.size - page.body) / 2;
    for (std::size_t i = middle - 4; i < middle + 4; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    // The page is deliberately not resealed, since the stale checksum is what makes a reader
    // reject it.
    return bytes;
}

} // namespace fixture
