// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis files for tests, encoded with libvorbisenc. Everything is
// deterministic: fixed serial numbers, fixed samples, fixed encoder settings,
// so the same call always gives the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fixture {

// `frames` frames of interleaved float samples in [-0.5, 0.5]: a different
// tone per channel, so swapped or dropped channels show up in the PCM, with a
// little pseudo-random hiss (the same every call).
std::vector<float> tones(int channels, long rate, long frames);

// `frames` frames of one clean sine per channel: channel c at hz[c] Hz (0 for
// silence), every one of peak `amplitude`. Tones a listener or a DFT can pick
// out of a mix.
std::vector<float> sines(const std::vector<double>& hz, long rate, long frames, double amplitude);

// One complete Ogg Vorbis stream (headers, audio, end of stream) holding the
// interleaved `samples`, whose size must be a multiple of `channels`.
std::string oggVorbis(int channels, long rate, const std::vector<float>& samples, int serial = 1);

// The same, with `frames` frames of tones().
std::string oggVorbisTones(int channels, long rate, long frames, int serial = 1);

// The same, with `frames` frames of sines(): one channel per entry of `hz`.
std::string oggVorbisSines(const std::vector<double>& hz, long rate, long frames, double amplitude,
                           int serial = 1);

// A stream of the three Vorbis headers only: no audio packet, the last header
// ends the stream.
std::string oggVorbisHeadersOnly(int channels, long rate, int serial = 1);

// Two links one after the other, each a complete stream with its own serial
// number: `first` frames of tones at the first format, then `second` frames
// at the second.
std::string chainedOggVorbis(int firstChannels, long firstRate, long firstFrames,
                             int secondChannels, long secondRate, long secondFrames);

// One page of an Ogg file: where it starts, its size with header and body,
// where its body starts, and its granule position (for Vorbis audio, the
// frames decoded by the end of the page; 0 on a header page).
struct OggPage {
    std::size_t offset;
    std::size_t size;
    std::size_t body;
    long long granule;
};

// The whole pages of a file, in order, up to the first byte that starts none.
std::vector<OggPage> oggPages(const std::string& bytes);

// The index of the first audio page (the first whose granule position is not
// 0), or pages.size() when there is none.
std::size_t firstAudioPage(const std::vector<OggPage>& pages);

// Where the first audio page starts: the size of the header pages.
std::size_t oggAudioStart(const std::string& bytes);

// The first `keep` bytes of a file (all of it if shorter): a file cut off.
std::string cutOff(const std::string& bytes, std::size_t keep);

// A file cut off half-way through its audio pages.
std::string cutInHalf(const std::string& bytes);

// The file with the granule position of its last page set to `granule` (and
// the page's checksum made to match): a stream lying about its length.
std::string withLastGranule(std::string bytes, long long granule);

// The file with the end-of-stream flag of its last page cleared (and the
// page's checksum made to match), as a stream cut from a longer one: a
// reader does not trim its last block to the page's granule position.
std::string withoutEndOfStream(std::string bytes);

// The stream with its identification header claiming `rate` (and the page's
// checksum made to match): samples decode as before, at another rate.
std::string withRate(std::string bytes, unsigned long rate);

// The file with one byte at `offset` inverted: inside a page, that page no
// longer passes its checksum and a reader finds a gap in the stream there.
std::string damaged(std::string bytes, std::size_t offset);

// The file with the middle bytes of page `index`'s body inverted: the page
// fails its checksum, a reader skips it and finds a hole in the stream.
std::string withDamagedPage(std::string bytes, std::size_t index);

} // namespace fixture
