// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis streams encoded in memory with libvorbisenc: for the demo
// installation, the benchmark inputs and the test fixtures. The same samples,
// settings and serial number always give the same bytes.
#pragma once

#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace oggwriter {

// Owns the encoder states of one stream; the encoded pages collect in bytes().
class OggVorbisEncoder {
public:
    // VBR at `quality` (-0.1 .. 1.0). Throws std::invalid_argument when
    // libvorbisenc refuses the channel count or rate.
    OggVorbisEncoder(int channels, long rate, int serial, float quality);
    ~OggVorbisEncoder();
    OggVorbisEncoder(const OggVorbisEncoder&) = delete;
    OggVorbisEncoder& operator=(const OggVorbisEncoder&) = delete;

    // The three header packets; with `endStream` the last one also ends the
    // stream (a stream without audio).
    void headers(bool endStream);
    // Every frame of interleaved samples, then the end of the stream.
    void audio(const std::vector<float>& interleaved);
    // A long stream a piece at a time: each piece's frames in order, then
    // the end.
    void audioPart(const std::vector<float>& interleaved);
    void endAudio();

    const std::string& bytes() const { return encoded; }

private:
    void drain();
    void flushPages();
    void append(const ogg_page& page);

    int channels;
    std::string encoded;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
};

// A complete stream (headers, audio, end) of interleaved samples, whose count
// must be a multiple of `channels`.
std::string encodeOggVorbis(const std::vector<float>& interleaved, int channels, long rate, int serial,
                            float quality);

}  // namespace oggwriter
