#include "encode.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <stdexcept>

namespace qdemo {

namespace {

struct File {
    explicit File(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
        if (!f) throw std::runtime_error("cannot write " + path);
    }
    ~File() {
        if (f) std::fclose(f);
    }
    void put(const void* data, size_t n) {
        if (n && std::fwrite(data, 1, n, f) != n) throw std::runtime_error("write failed");
    }
    void close() {
        if (std::fclose(f) != 0) {
            f = nullptr;
            throw std::runtime_error("close failed");
        }
        f = nullptr;
    }
    std::FILE* f;
};

void putPage(File& out, const ogg_page& page) {
    out.put(page.header, size_t(page.header_len));
    out.put(page.body, size_t(page.body_len));
}

}  // namespace

void writeOggVorbis(const std::string& path, const Stereo& sound, int serial, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis encoder setup failed for " + path);
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "quenvale_demo_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    File out(path);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) putPage(out, page);

    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, sound.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) {
                buf[0][i] = sound.l[pos + i];
                buf[1][i] = sound.r[pos + i];
            }
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    putPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything has been handed over; push out whatever is left.
            while (ogg_stream_flush(&os, &page) != 0) {
                putPage(out, page);
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    out.close();

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
}

void writeWav(const std::string& path, const Stereo& sound) {
    auto le32 = [](std::vector<unsigned char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
    };
    auto le16 = [](std::vector<unsigned char>& b, uint16_t v) {
        b.push_back((unsigned char)(v & 0xff));
        b.push_back((unsigned char)(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(sound.size() * 4);
    std::vector<unsigned char> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    le32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le32(b, 16);
    le16(b, 1);  // PCM
    le16(b, 2);
    le32(b, kRate);
    le32(b, kRate * 4);
    le16(b, 4);
    le16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    le32(b, dataBytes);
    auto q = [](float v) {
        double s = std::round(double(v) * 32767.0);
        return int16_t(std::clamp(s, -32768.0, 32767.0));
    };
    for (size_t i = 0; i < sound.size(); ++i) {
        le16(b, uint16_t(q(sound.l[i])));
        le16(b, uint16_t(q(sound.r[i])));
    }
    File out(path);
    out.put(b.data(), b.size());
    out.close();
}

}  // namespace qdemo
