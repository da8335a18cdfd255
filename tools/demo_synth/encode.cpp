// SPDX-License-Identifier: GPL-3.0-or-later
#include "encode.h"

#include "ogg_writer/ogg_writer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <cstdio>
#include <stdexcept>

namespace qdemo {

namespace {

// Owns the stream: the destructor closes it when an exception cuts a write short, while close() is
// the normal end and the one that reports failure.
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
        // Buffered bytes may reach the disk only here, so a full disk can first show as a failed
        // fclose.
        if (std::fclose(f) != 0) {
            // The stream is gone even after a failed fclose; null keeps the destructor from
            // closing it again as the throw unwinds.
            f = nullptr;
            throw std::runtime_error("close failed");
        }
        f = nullptr;
    }
    std::FILE* f;
};

}  // namespace

void writeOggVorbis(const std::string& path, const Stereo& sound, int serial, float quality) {
    std::vector<float> interleaved(sound.size() * 2);
    for (size_t i = 0; i < sound.size(); ++i) {
        interleaved[2 * i] = sound.l[i];
        interleaved[2 * i + 1] = sound.r[i];
    }
    // Encoded in full before File truncates the path, so an exception here leaves an existing file
    // as it was.
    const std::string bytes = oggwriter::encodeOggVorbis(interleaved, 2, kRate, serial, quality);
    File out(path);
    out.put(bytes.data(), bytes.size());
    out.close();
}

void writeWav(const std::string& path, const Stereo& sound) {
    // Lowest byte first whatever the host's order: 44100 (0xAC44) becomes 44 AC 00 00.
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
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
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
        // Clamped before the cast, which is undefined out of range: 1.2 scales to 39320 and is
        // stored as 32767.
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
