// SPDX-License-Identifier: GPL-3.0-or-later
#include "ogg_writer/ogg_writer.h"

#include <algorithm>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

namespace oggwriter {

// Encodes interleaved float samples into an Ogg Vorbis stream held in memory. After construction,
// headers() comes first, then either audio() once or audioPart() repeatedly and endAudio() once.
// Samples pass through the analysis state, and drain() moves finished packets into the Ogg stream
// and its completed pages into `encoded`; flushPages() forces out what is still waiting.
OggVorbisEncoder::OggVorbisEncoder(int channels, long rate, int serial, float quality) : channels(channels)
{
    vorbis_info_init(&info);
    if (channels <= 0 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        // The destructor doesn't run when a constructor throws, so the info must be released here.
        vorbis_info_clear(&info);
        throw std::invalid_argument("libvorbisenc refuses this channel count or rate");
    }
    vorbis_comment_init(&comment);
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, serial);
}

OggVorbisEncoder::~OggVorbisEncoder()
{
    // Reverse order of the setup: the block refers to the analysis state, which in turn refers to
    // `info`, so `info` goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

void OggVorbisEncoder::headers(bool endStream)
{
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    if (endStream)
        codebooks.e_o_s = 1;
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    // Vorbis audio must begin on a fresh page, so the headers may not wait to share one with it.
    flushPages();
}

void OggVorbisEncoder::audio(const std::vector<float>& interleaved)
{
    audioPart(interleaved);
    endAudio();
}

void OggVorbisEncoder::audioPart(const std::vector<float>& interleaved)
{
    // Checked before anything is submitted, so a rejected piece leaves the stream as it was.
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("samples are not whole frames");
    const long frames = static_cast<long>(interleaved.size()) / channels;
    const long step = 1024;
    // Submits at most 1024 frames at a time, draining after each: 2500 frames go in as 1024, 1024
    // and 452.
    for (long start = 0; start < frames; start += step) {
        const long count = std::min(step, frames - start);
        float** planes = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (long f = 0; f < count; ++f)
            for (int c = 0; c < channels; ++c)
                planes[c][f] = interleaved[static_cast<std::size_t>((start + f) * channels + c)];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
}

void OggVorbisEncoder::endAudio()
{
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    drain();
    flushPages();
}

void OggVorbisEncoder::drain()
{
    ogg_packet packet;
    // A short piece may complete no block; its samples then stay in `dsp` until more arrive or the
    // end is marked.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
            ogg_stream_packetin(&stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream, &page) != 0)
                append(page);
        }
    }
}

void OggVorbisEncoder::flushPages()
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);
}

void OggVorbisEncoder::append(const ogg_page& page)
{
    // Copied at once, because the page only points into the stream's own buffers, which later
    // calls reuse.
    encoded.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    encoded.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

std::string encodeOggVorbis(const std::vector<float>& interleaved, int channels, long rate, int serial,
                            float quality)
{
    OggVorbisEncoder encoder(channels, rate, serial, quality);
    encoder.headers(false);
    encoder.audio(interleaved);
    return encoder.bytes();
}

}  // namespace oggwriter
