// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the demo installation written by quenvale_demo_synth: the catalogue
// and description files parse, every sound decodes as the player expects and
// loops cleanly, the loops of an ambience repeat no sooner than an hour, the
// sounds keep their full bandwidth, surf and wind swell without jumps, no two
// one-shots of an ambience are alike, a load and the whole demo stay within
// their memory and disk, the pictures and icons are well-formed, and the
// synthesizer is deterministic.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path demoDir() {
    const char* dir = std::getenv("QUENVALE_DEMO_DIR");
    return dir ? fs::path(dir) : fs::path("demo");
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ------------------------------------------------------------ text formats

struct SoundLine {
    std::string file;
    bool follows = false;
    int group = -1;
    bool oneShot = false;
    bool looping = false;
};

struct Description {
    std::vector<std::string> images;
    std::vector<SoundLine> sounds;
    int comments = 0;
    std::vector<std::string> errors;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Splits LF-terminated text into lines; reports a missing final LF or a CR.
std::vector<std::string> lines(const std::string& text, std::vector<std::string>& errors) {
    if (text.empty() || text.back() != '\n') errors.push_back("text does not end with a line feed");
    if (text.find('\r') != std::string::npos) errors.push_back("text has carriage returns");
    std::vector<std::string> out = split(text, '\n');
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

bool parseBool(const std::string& v, bool& out) {
    if (v == "true" || v == "false") {
        out = v == "true";
        return true;
    }
    return false;
}

Description parseDescription(const std::string& text) {
    Description d;
    for (const std::string& line : lines(text, d.errors)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (line.rfind("//", 0) == 0) {
            ++d.comments;
        } else if (lower.rfind("image=", 0) == 0) {
            d.images.push_back(line.substr(6));
        } else {
            std::vector<std::string> f = split(line, ':');
            SoundLine s;
            bool ok = f.size() == 5 && !f[0].empty() && parseBool(f[1], s.follows) && parseBool(f[3], s.oneShot) &&
                      parseBool(f[4], s.looping) && f[2].size() == 1 && f[2][0] >= '0' && f[2][0] <= '2';
            if (ok && (std::isspace((unsigned char)f[0].front()) || std::isspace((unsigned char)f[0].back())))
                ok = false;
            if (!ok) {
                d.errors.push_back("bad sound line '" + line + "'");
                continue;
            }
            s.file = f[0];
            s.group = f[2][0] - '0';
            d.sounds.push_back(s);
        }
    }
    return d;
}

struct Ambience {
    std::string name, descFile;
    Description desc;
};

std::vector<Ambience> loadCatalogue(std::vector<std::string>& errors) {
    std::vector<Ambience> out;
    for (const std::string& line : lines(readFile(demoDir() / "data" / "descriptor.lst"), errors)) {
        std::vector<std::string> f = split(line, ':');
        if (f.size() != 2 || f[0].empty() || f[1].empty() || std::isspace((unsigned char)f[0].back()) ||
            std::isspace((unsigned char)f[1].front())) {
            errors.push_back("bad catalogue line '" + line + "'");
            continue;
        }
        fs::path p = demoDir() / "data" / f[1];
        if (!fs::is_regular_file(p)) {
            errors.push_back("missing description " + p.string());
            continue;
        }
        out.push_back({f[0], f[1], parseDescription(readFile(p))});
    }
    return out;
}

// ----------------------------------------------------------------- audio

struct Pcm {
    int channels = 0;
    long rate = 0;
    long nominalBitrate = 0;  // Ogg Vorbis only
    std::vector<int16_t> samples;  // interleaved
    std::string error;
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    int at(size_t frame, int ch) const { return samples[frame * size_t(channels) + size_t(ch)]; }
};

Pcm decodeOgg(const fs::path& p) {
    Pcm pcm;
    OggVorbis_File vf;
    if (ov_fopen(p.c_str(), &vf) != 0) {
        pcm.error = "not an Ogg Vorbis file";
        return pcm;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    pcm.channels = vi->channels;
    pcm.rate = vi->rate;
    pcm.nominalBitrate = vi->bitrate_nominal;
    char buf[8192];
    int section = 0;
    for (;;) {
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            pcm.error = "decode error " + std::to_string(n);
            break;
        }
        size_t old = pcm.samples.size();
        pcm.samples.resize(old + size_t(n) / 2);
        std::memcpy(&pcm.samples[old], buf, size_t(n));
    }
    ov_clear(&vf);
    return pcm;
}

uint32_t le32(const std::string& b, size_t at) {
    return uint32_t((unsigned char)b[at]) | uint32_t((unsigned char)b[at + 1]) << 8 |
           uint32_t((unsigned char)b[at + 2]) << 16 | uint32_t((unsigned char)b[at + 3]) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return uint16_t((unsigned char)b[at] | ((unsigned char)b[at + 1]) << 8);
}

Pcm decodeWav(const fs::path& p) {
    Pcm pcm;
    std::string b = readFile(p);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        pcm.error = "no RIFF/WAVE header";
        return pcm;
    }
    if (le32(b, 4) + 8 != b.size()) pcm.error = "RIFF size does not match the file";
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t len = le32(b, at + 4), body = at + 8;
        if (body + len > b.size()) {
            pcm.error = "chunk " + id + " runs past the end";
            return pcm;
        }
        if (id == "fmt ") {
            if (len < 16 || le16(b, body) != 1 || le16(b, body + 14) != 16) {
                pcm.error = "not 16-bit PCM";
                return pcm;
            }
            pcm.channels = le16(b, body + 2);
            pcm.rate = long(le32(b, body + 4));
            if (le16(b, body + 12) != 2 * pcm.channels || le32(b, body + 8) != uint32_t(pcm.rate) * 2 * pcm.channels)
                pcm.error = "inconsistent block align or byte rate";
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                pcm.error = "data before fmt";
                return pcm;
            }
            pcm.samples.resize(len / 2);
            for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = int16_t(le16(b, body + 2 * i));
        }
        at = body + len + (len & 1);
    }
    if (!haveFormat) pcm.error = "no fmt chunk";
    return pcm;
}

Pcm decode(const fs::path& p) { return p.extension() == ".wav" ? decodeWav(p) : decodeOgg(p); }

// The sounds of the catalogue, each decoded when a test comes to it and let
// go after: the whole demo decoded is some hundreds of megabytes.
class DemoSounds : public ::testing::Test {
protected:
    struct Entry {
        std::string ambience;
        SoundLine line;
    };
    static std::vector<Entry> entries() {
        std::vector<std::string> errors;
        std::vector<Entry> all;
        for (const Ambience& a : loadCatalogue(errors))
            for (const SoundLine& s : a.desc.sounds) all.push_back({a.name, s});
        return all;
    }
    // Calls fn(entry, pcm) for each entry that `wanted` picks, in catalogue order.
    template <typename Want, typename Fn>
    static void forEach(Want wanted, Fn fn) {
        size_t seen = 0;
        for (const Entry& e : entries()) {
            if (!wanted(e)) continue;
            ++seen;
            const Pcm pcm = decode(demoDir() / e.line.file);
            SCOPED_TRACE(e.line.file);
            ASSERT_EQ(pcm.error, "");
            fn(e, pcm);
        }
        EXPECT_GT(seen, 0u);
    }
    static bool looping(const Entry& e) { return !e.line.oneShot; }
    static bool oneShot(const Entry& e) { return e.line.oneShot; }
};

// ------------------------------------------------------------- spectra

using Complex = std::complex<double>;

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<Complex>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const Complex w = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            Complex wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Mean power spectrum of both channels (Hann windows of `size` frames,
// `count` of them spread evenly over the sound): power per bin of
// rate/size Hz.
std::vector<double> powerSpectrum(const Pcm& pcm, size_t size, size_t count) {
    std::vector<double> power(size / 2, 0.0);
    const size_t frames = pcm.frames();
    if (frames < size) return power;
    std::vector<Complex> buf(size);
    for (size_t k = 0; k < count; ++k) {
        const size_t start = count > 1 ? (frames - size) * k / (count - 1) : 0;
        for (int ch = 0; ch < pcm.channels; ++ch) {
            for (size_t i = 0; i < size; ++i)
                buf[i] = (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(size))) * pcm.at(start + i, ch) / 32768.0;
            fft(buf);
            for (size_t i = 0; i < size / 2; ++i) power[i] += std::norm(buf[i]);
        }
    }
    return power;
}

// Mean power per bin between two frequencies.
double bandDensity(const std::vector<double>& power, long rate, double lo, double hi) {
    const double binHz = double(rate) / double(2 * power.size());
    double sum = 0;
    size_t bins = 0;
    for (size_t i = size_t(lo / binHz); i < power.size() && double(i) * binHz < hi; ++i, ++bins) sum += power[i];
    return bins ? sum / double(bins) : 0.0;
}

// Level of the sum of both channels in frames of `frame` samples, dB; the
// frames run on round the end of the sound into its start.
std::vector<double> frameLevels(const Pcm& pcm, size_t frame) {
    std::vector<double> levels;
    const size_t frames = pcm.frames();
    for (size_t start = 0; start < frames; start += frame) {
        double sum = 0;
        for (size_t i = 0; i < frame; ++i)
            for (int ch = 0; ch < pcm.channels; ++ch) {
                const double v = pcm.at((start + i) % frames, ch);
                sum += v * v;
            }
        levels.push_back(10.0 * std::log10(sum / double(frame * size_t(pcm.channels)) + 1e-3));
    }
    return levels;
}

// -------------------------------------------------------------- likeness

// What a one-shot sounds like, on a scale of semitones: its spectrogram in
// dB, 20 ms a frame (a window of 93 ms, fine enough in frequency for the
// semitones of the lowest band) and a semitone a band from 150 Hz up, the
// quiet floored 60 dB below its loudest cell.
struct Shape {
    std::vector<std::vector<double>> cells;  // [frame][band]
    double floor = 0;
    size_t onset = 0;  // the first frame within 20 dB of the loudest
};

constexpr size_t kShapeBands = 84;  // seven octaves, to 19 kHz

Shape shapeOf(const Pcm& pcm) {
    Shape shape;
    const size_t size = 4096, hop = size_t(pcm.rate / 50);
    std::vector<Complex> buf(size);
    double loudest = -1e9;
    for (size_t start = 0; start + size <= pcm.frames(); start += hop) {
        std::vector<double> power(size / 2, 0.0);
        for (int ch = 0; ch < pcm.channels; ++ch) {
            for (size_t i = 0; i < size; ++i)
                buf[i] = (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(size))) * pcm.at(start + i, ch) / 32768.0;
            fft(buf);
            for (size_t i = 0; i < size / 2; ++i) power[i] += std::norm(buf[i]);
        }
        std::vector<double> bands(kShapeBands);
        for (size_t b = 0; b < kShapeBands; ++b) {
            const double lo = 150.0 * std::pow(2.0, double(b) / 12), hi = lo * std::pow(2.0, 1.0 / 12);
            const double binHz = double(pcm.rate) / double(size);
            // At least the bin the band's centre falls in.
            size_t first = size_t(lo / binHz), last = std::max(first + 1, size_t(hi / binHz));
            double sum = 0;
            for (size_t i = first; i < last && i < power.size(); ++i) sum += power[i];
            bands[b] = 10.0 * std::log10(sum / double(last - first) + 1e-20);
            loudest = std::max(loudest, bands[b]);
        }
        shape.cells.push_back(bands);
    }
    shape.floor = loudest - 60;
    bool found = false;
    for (size_t t = 0; t < shape.cells.size(); ++t)
        for (double& v : shape.cells[t]) {
            v = std::max(v, shape.floor);
            if (!found && v > loudest - 20) {
                shape.onset = t;
                found = true;
            }
        }
    return shape;
}

// How alike two one-shots are at any pitch: the best correlation of their
// spectrograms with b's moved by whole semitones (-12..12) and stretched in
// time as playing it at that pitch by resampling would (or not), its onset
// laid near a's. Only cells where either sounds count. The same call at
// another pitch scores near 1.
double likeness(const Shape& a, const Shape& b) {
    double best = -1;
    for (int semitones = -12; semitones <= 12; ++semitones)
        for (double stretch : {1.0, std::pow(2.0, semitones / 12.0)}) {
            // b's frames as they would fall against a's: frame t of a meets
            // b's frame (t - lag) * stretch (b a semitone lower here is a's
            // band higher there, and took longer to play).
            const long aligned = long(a.onset) - long(double(b.onset) / stretch);
            for (long lag = aligned - 4; lag <= aligned + 4; ++lag) {
                double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
                size_t n = 0;
                for (size_t t = 0; t < a.cells.size(); ++t) {
                    const double u = double(long(t) - lag) * stretch;
                    if (u < 0 || u + 1 >= double(b.cells.size())) continue;
                    const size_t j = size_t(u);
                    const double x = u - double(j);
                    for (size_t band = 0; band < kShapeBands; ++band) {
                        const long other = long(band) - semitones;
                        if (other < 0 || other >= long(kShapeBands)) continue;
                        const double va = a.cells[t][band];
                        const double vb = b.cells[j][size_t(other)] * (1 - x) + b.cells[j + 1][size_t(other)] * x;
                        if (va < a.floor + 6 && vb < b.floor + 6) continue;
                        sa += va;
                        sb += vb;
                        saa += va * va;
                        sbb += vb * vb;
                        sab += va * vb;
                        ++n;
                    }
                }
                if (n < 200) continue;
                const double cov = sab - sa * sb / double(n), va = saa - sa * sa / double(n), vb = sbb - sb * sb / double(n);
                if (va > 0 && vb > 0) best = std::max(best, cov / std::sqrt(va * vb));
            }
        }
    return best;
}

// The same sound played 2^(semitones/12) times as fast: the same call at
// another pitch, as a copy made by resampling would be.
Pcm repitched(const Pcm& pcm, double semitones) {
    Pcm out = pcm;
    const double step = std::pow(2.0, semitones / 12.0);
    out.samples.clear();
    for (double t = 0; t < double(pcm.frames()) - 1; t += step)
        for (int ch = 0; ch < pcm.channels; ++ch) {
            const size_t i = size_t(t);
            const double x = t - double(i);
            out.samples.push_back(int16_t(std::lround(pcm.at(i, ch) * (1 - x) + pcm.at(i + 1, ch) * x)));
        }
    return out;
}

// ---------------------------------------------------------------- pictures

struct JpegSize {
    bool ok = false;
    int width = 0, height = 0;
};

// Walks the marker segments up to the baseline frame header.
JpegSize jpegSize(const std::string& b) {
    JpegSize r;
    if (b.size() < 4 || (unsigned char)b[0] != 0xFF || (unsigned char)b[1] != 0xD8) return r;
    for (size_t at = 2; at + 4 <= b.size();) {
        if ((unsigned char)b[at] != 0xFF) return r;
        unsigned marker = (unsigned char)b[at + 1];
        size_t len = size_t((unsigned char)b[at + 2]) << 8 | (unsigned char)b[at + 3];
        if (marker == 0xC0) {
            if (at + 9 > b.size()) return r;
            r.height = int((unsigned char)b[at + 5]) << 8 | (unsigned char)b[at + 6];
            r.width = int((unsigned char)b[at + 7]) << 8 | (unsigned char)b[at + 8];
            r.ok = true;
            return r;
        }
        at += 2 + len;
    }
    return r;
}

// Decodes to 8-bit RGB with libjpeg; empty on failure.
std::vector<unsigned char> decodeJpeg(const std::string& bytes, int& w, int& h) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    std::vector<unsigned char> rgb;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        w = int(cinfo.output_width);
        h = int(cinfo.output_height);
        rgb.resize(size_t(w) * size_t(h) * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * size_t(w) * 3];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

uint32_t be32(const std::string& b, size_t at) {
    return uint32_t((unsigned char)b[at]) << 24 | uint32_t((unsigned char)b[at + 1]) << 16 |
           uint32_t((unsigned char)b[at + 2]) << 8 | uint32_t((unsigned char)b[at + 3]);
}

// Returns an empty string when the PNG is a valid size x size RGBA picture.
std::string checkPng(const std::string& b, int size) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 8 || std::memcmp(b.data(), sig, 8) != 0) return "no PNG signature";
    std::string idat;
    uint32_t w = 0, h = 0;
    int colourType = -1, depth = -1;
    bool end = false;
    for (size_t at = 8; at + 12 <= b.size() && !end;) {
        uint32_t len = be32(b, at);
        if (at + 12 + len > b.size()) return "chunk runs past the end";
        std::string type = b.substr(at + 4, 4);
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(b.data() + at + 4), uInt(len + 4));
        if (crc != be32(b, at + 8 + len)) return "bad CRC in " + type;
        if (type == "IHDR") {
            w = be32(b, at + 8);
            h = be32(b, at + 12);
            depth = (unsigned char)b[at + 16];
            colourType = (unsigned char)b[at + 17];
        } else if (type == "IDAT") {
            idat += b.substr(at + 8, len);
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + len;
    }
    if (!end) return "no IEND";
    if (w != uint32_t(size) || h != uint32_t(size)) return "size " + std::to_string(w) + "x" + std::to_string(h);
    if (depth != 8 || colourType != 6) return "not 8-bit RGBA";
    uLongf rawSize = uLongf(h) * (1 + 4 * uLongf(w));
    std::vector<unsigned char> raw(rawSize + 1);
    uLongf got = uLongf(raw.size());
    if (uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
        got != rawSize)
        return "image data does not inflate to the picture size";
    return "";
}

// ------------------------------------------------------------------- tests

TEST(DemoCatalogue, LinesPairWithDescriptionsThatParse) {
    std::vector<std::string> errors;
    std::vector<Ambience> all = loadCatalogue(errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    EXPECT_GE(all.size(), 8u);
    std::set<std::string> names, pictures, pictureBytes;
    for (const Ambience& a : all) {
        SCOPED_TRACE(a.descFile);
        EXPECT_TRUE(names.insert(a.name).second) << "duplicate name " << a.name;
        for (const std::string& e : a.desc.errors) ADD_FAILURE() << e;
        EXPECT_GE(a.desc.comments, 1);
        ASSERT_EQ(a.desc.images.size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(demoDir() / a.desc.images[0])) << a.desc.images[0];
        // A picture of its own: no other ambience shows the same file or the same picture.
        EXPECT_TRUE(pictures.insert(a.desc.images[0]).second) << a.desc.images[0];
        EXPECT_TRUE(pictureBytes.insert(readFile(demoDir() / a.desc.images[0])).second) << a.desc.images[0];
        for (const SoundLine& s : a.desc.sounds) {
            EXPECT_TRUE(fs::is_regular_file(demoDir() / s.file)) << s.file;
            EXPECT_NE(s.oneShot, s.looping) << s.file << ": one-shots play once, everything else loops";
        }
    }
}

TEST(DemoCatalogue, EveryAmbienceHasEachKindOfLayer) {
    std::vector<std::string> errors;
    std::set<std::pair<int, bool>> layerKinds;  // (group, follows) of continuous layers
    bool anyWav = false, anyOgg = false;
    for (const Ambience& a : loadCatalogue(errors)) {
        SCOPED_TRACE(a.name);
        const auto& s = a.desc.sounds;
        EXPECT_GE(s.size(), 4u);
        EXPECT_LE(s.size(), 12u);
        auto count = [&s](auto pred) { return std::count_if(s.begin(), s.end(), pred); };
        EXPECT_GE(count([](const SoundLine& l) { return l.oneShot; }), 3);
        // What plays at the starting positions, where only group 0 sounds.
        EXPECT_GE(count([](const SoundLine& l) { return l.oneShot && l.group == 0; }), 3);
        EXPECT_GE(count([](const SoundLine& l) { return !l.oneShot && l.group == 0 && l.follows; }), 1);
        EXPECT_GE(count([](const SoundLine& l) { return !l.oneShot && l.group == 1; }), 1);
        EXPECT_GE(count([](const SoundLine& l) { return !l.oneShot && l.group == 2; }), 1);
        for (const SoundLine& l : s) {
            if (!l.oneShot) layerKinds.insert({l.group, l.follows});
            anyWav |= fs::path(l.file).extension() == ".wav";
            anyOgg |= fs::path(l.file).extension() == ".ogg";
        }
    }
    for (int group : {1, 2})
        for (bool follows : {false, true})
            EXPECT_TRUE(layerKinds.count({group, follows}))
                << "no group " << group << " layer with followsIntensity=" << follows;
    EXPECT_TRUE(anyWav);
    EXPECT_TRUE(anyOgg);
}

// A sound decodes to at most 32 MiB (16-bit PCM), so that the player holds
// each whole in one buffer rather than streaming it.
constexpr size_t kWholeSoundBytes = 32u << 20;

TEST_F(DemoSounds, DecodeAsStereo44100WithoutClipping) {
    forEach([](const Entry&) { return true; }, [](const Entry& e, const Pcm& pcm) {
        EXPECT_EQ(pcm.channels, 2);
        EXPECT_EQ(pcm.rate, 44100);
        double seconds = double(pcm.frames()) / 44100.0;
        if (e.line.oneShot) {
            EXPECT_GE(seconds, 1.0);
            EXPECT_LE(seconds, 12.0);
        } else {
            EXPECT_GE(seconds, 45.0);
        }
        EXPECT_LT(pcm.samples.size() * 2, kWholeSoundBytes);
        int peak = 0;
        for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, 32000) << "clips or nearly so";
        EXPECT_GT(peak, 1000) << "practically silent";
    });
}

TEST_F(DemoSounds, ContinuousSoundsLoopWithoutAJump) {
    forEach(looping, [](const Entry& e, const Pcm& pcm) {
        for (int ch = 0; ch < pcm.channels; ++ch) {
            std::vector<int> steps;
            for (size_t i = 1; i < pcm.frames(); ++i) steps.push_back(std::abs(pcm.at(i, ch) - pcm.at(i - 1, ch)));
            auto p999 = steps.begin() + std::ptrdiff_t(steps.size() * 999 / 1000);
            std::nth_element(steps.begin(), p999, steps.end());
            int seam = std::abs(pcm.at(0, ch) - pcm.at(pcm.frames() - 1, ch));
            EXPECT_LE(seam, *p999) << e.line.file << " channel " << ch;
        }
    });
}

// Each loop a whole number of milliseconds, and the loops of an ambience
// back in the same alignment no sooner than an hour: all of them together,
// and those of group 0 alone, which are what plays at the starting positions.
TEST_F(DemoSounds, LoopsComeBackIntoStepNoSoonerThanAnHour) {
    std::map<std::string, uint64_t> all, groupZero;
    forEach(looping, [&](const Entry& e, const Pcm& pcm) {
        ASSERT_EQ(pcm.frames() % 441, 0u) << "not a whole number of milliseconds";
        const uint64_t ms = pcm.frames() / 441 * 10;
        uint64_t& a = all.emplace(e.ambience, 1).first->second;
        a = std::lcm(a, ms);
        if (e.line.group == 0) {
            uint64_t& z = groupZero.emplace(e.ambience, 1).first->second;
            z = std::lcm(z, ms);
        }
    });
    EXPECT_EQ(all.size(), groupZero.size());
    for (const auto& [name, lcm] : all) EXPECT_GE(lcm, 3600000u) << name << ": every loop";
    for (const auto& [name, lcm] : groupZero) EXPECT_GE(lcm, 3600000u) << name << ": the loops of group 0";
}

TEST_F(DemoSounds, OggVorbisAtQualityFourTenthsOrMore) {
    // libvorbisenc's nominal rate for stereo 44.1 kHz: 128 kb/s at quality
    // 0.4, 112 kb/s at 0.3.
    forEach([](const Entry& e) { return fs::path(e.line.file).extension() == ".ogg"; },
            [](const Entry&, const Pcm& pcm) { EXPECT_GE(pcm.nominalBitrate, 120000); });
}

// A noise-like loop with air in it (energy from 12 to 16 kHz within 50 dB
// of its strongest octave) keeps it up to 18 kHz: no encoder's low-pass cuts
// it off below. Every ambience has such a loop.
TEST_F(DemoSounds, NoiseLikeLoopsKeepTheirAirTo18kHz) {
    std::set<std::string> withAir;
    forEach(looping, [&](const Entry& e, const Pcm& pcm) {
        const std::vector<double> power = powerSpectrum(pcm, 8192, 24);
        double strongest = 0;
        for (double f = 125; f < 16000; f *= 2) strongest = std::max(strongest, bandDensity(power, pcm.rate, f, 2 * f));
        const double air = bandDensity(power, pcm.rate, 12000, 16000);
        const double top = bandDensity(power, pcm.rate, 17000, 18000);
        if (air < strongest * 1e-5) return;
        withAir.insert(e.ambience);
        EXPECT_GE(top, air * std::pow(10.0, -1.5))
            << "17-18 kHz lies " << 10 * std::log10(air / top) << " dB below 12-16 kHz";
    });
    for (const Entry& e : entries()) EXPECT_TRUE(withAir.count(e.ambience)) << e.ambience;
}

// Surf and wind swell: in 50 ms frames their level never rises by more
// than 6 dB from one frame to the next, across the loop's seam too.
TEST_F(DemoSounds, SurfAndWindSwellWithoutJumps) {
    auto swelling = [](const Entry& e) {
        const std::string& f = e.line.file;
        return looping(e) && (f.find("surf") != std::string::npos || f.find("wind") != std::string::npos ||
                              f.find("gust") != std::string::npos);
    };
    size_t ambiencesWithSwells = 0;
    std::set<std::string> seen;
    forEach(swelling, [&](const Entry& e, const Pcm& pcm) {
        if (seen.insert(e.ambience).second) ++ambiencesWithSwells;
        const std::vector<double> levels = frameLevels(pcm, 2205);
        double worst = -100;
        size_t at = 0;
        for (size_t k = 0; k < levels.size(); ++k) {
            const double rise = levels[(k + 1) % levels.size()] - levels[k];
            if (rise > worst) {
                worst = rise;
                at = k + 1;
            }
        }
        EXPECT_LE(worst, 6.0) << "rises " << worst << " dB at " << double(at % levels.size()) * 0.05 << " s";
    });
    EXPECT_GE(ambiencesWithSwells, 3u);
}

// Variety: no two one-shots of an ambience are the same call at another
// pitch. A copy made that way is told for what it is.
TEST_F(DemoSounds, OneShotsOfAnAmbienceAreNoTwoAlike) {
    std::map<std::string, std::vector<std::pair<std::string, Shape>>> shapes;
    forEach(oneShot, [&](const Entry& e, const Pcm& pcm) {
        const Shape shape = shapeOf(pcm);
        // The first of each ambience, played higher and lower, is told for
        // what it is.
        if (shapes[e.ambience].empty()) {
            for (double semitones : {-5.0, 3.0})
                EXPECT_GT(likeness(shape, shapeOf(repitched(pcm, semitones))), 0.9)
                    << "a copy " << semitones << " semitones off is not told";
        }
        for (const auto& [other, otherShape] : shapes[e.ambience]) {
            const double alike = likeness(shape, otherShape);
            std::printf("%s ~ %s: %.2f\n", e.line.file.c_str(), other.c_str(), alike);
            EXPECT_LT(alike, 0.9) << e.line.file << " and " << other << " are alike (" << alike << ")";
        }
        shapes[e.ambience].emplace_back(e.line.file, shape);
    });
}

TEST_F(DemoSounds, OneShotsFadeInAndOut) {
    forEach(oneShot, [](const Entry& e, const Pcm& pcm) {
        int peak = 0;
        for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(int(v)));
        auto edge = [&pcm](size_t from, size_t to) {
            int m = 0;
            for (size_t i = from; i < to; ++i)
                for (int ch = 0; ch < pcm.channels; ++ch) m = std::max(m, std::abs(pcm.at(i, ch)));
            return m;
        };
        const size_t n = pcm.frames();
        EXPECT_LE(edge(0, 16), peak / 10) << e.line.file << " starts abruptly";
        EXPECT_LE(edge(n - 220, n), peak / 10) << e.line.file << " ends abruptly";
    });
}

// What a load holds: every sound of the ambience in OpenAL's buffers and,
// on two cores, up to two more decoded beside them; at most 80 MiB. And the
// installed demo stays under 40 MB.
TEST(DemoInstallation, StaysWithinItsMemoryAndDisk) {
    std::vector<std::string> errors;
    for (const Ambience& a : loadCatalogue(errors)) {
        std::vector<uint64_t> bytes;
        for (const SoundLine& s : a.desc.sounds) bytes.push_back(decode(demoDir() / s.file).samples.size() * 2);
        std::sort(bytes.rbegin(), bytes.rend());
        ASSERT_GE(bytes.size(), 2u);
        const uint64_t load = std::accumulate(bytes.begin(), bytes.end(), uint64_t(0)) + bytes[0] + bytes[1];
        EXPECT_LE(load, 80u << 20) << a.name << ": " << double(load) / 1048576.0 << " MiB";
    }
    uint64_t disk = 0;
    for (const char* folder : {"data", "sounds", "images"})
        for (const auto& entry : fs::recursive_directory_iterator(demoDir() / folder))
            if (entry.is_regular_file()) disk += entry.file_size();
    EXPECT_LT(disk, 40000000u) << double(disk) / 1e6 << " MB";
}

TEST(DemoPictures, JpegsHaveTheirSizes) {
    struct Case {
        std::string path;
        int width, height;
    };
    std::vector<Case> cases = {{"images/ocean_image.jpg", 402, 302},
                               {"images/stopbutton.jpg", 40, 40},
                               {"images/playbutton.jpg", 40, 40},
                               {"images/ulbrin.jpg", 200, 106}};
    std::vector<std::string> errors;
    for (const Ambience& a : loadCatalogue(errors))
        for (const std::string& img : a.desc.images) cases.push_back({img, 200, 106});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = readFile(demoDir() / c.path);
        JpegSize size = jpegSize(bytes);
        ASSERT_TRUE(size.ok) << "no SOI marker or baseline frame header";
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        int w = 0, h = 0;
        EXPECT_EQ(decodeJpeg(bytes, w, h).size(), size_t(c.width) * size_t(c.height) * 3);
    }
}

TEST(DemoPictures, BackgroundHasADarkTitleStrip) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = decodeJpeg(readFile(demoDir() / "images/ocean_image.jpg"), w, h);
    ASSERT_EQ(rgb.size(), 402u * 302u * 3u);
    auto meanRows = [&](int y0, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) sum += rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
        return sum / (double(y1 - y0) * w * 3);
    };
    EXPECT_LT(meanRows(0, 28), meanRows(32, 60));
}

TEST(DemoPictures, IconsArePngsOfEachSize) {
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
        std::string name = "images/icon" + std::to_string(size) + ".png";
        EXPECT_EQ(checkPng(readFile(demoDir() / name), size), "") << name;
    }
}

// The scalable icon, drawn by librsvg as a desktop would, shows the same badge
// as the PNG of each size: a shifted shape or a wrong colour shows as a large
// root-mean-square difference (ImageMagick's, over every channel and alpha).
TEST(DemoPictures, ScalableIconDrawsTheSameBadgeAsThePngs) {
    const fs::path svg = demoDir() / "images/icon.svg";
    ASSERT_TRUE(fs::is_regular_file(svg));
    const fs::path rendered = fs::temp_directory_path() / ("quenvale_icon_" + std::to_string(::getpid()) + ".png");
    for (int size : {32, 64, 256}) {
        SCOPED_TRACE("at " + std::to_string(size));
        const std::string side = std::to_string(size);
        const std::string draw = "rsvg-convert -w " + side + " -h " + side + " \"" + svg.string() + "\" -o \"" +
                                 rendered.string() + "\"";
        ASSERT_EQ(std::system(draw.c_str()), 0) << draw;
        // compare prints "absolute (normalised)" on standard error and exits 1 when the images differ at all.
        const std::string measure = "compare -metric RMSE \"" + rendered.string() + "\" \"" +
                                    (demoDir() / ("images/icon" + side + ".png")).string() + "\" null: 2>&1";
        std::FILE* pipe = ::popen(measure.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char text[128] = {};
        const size_t got = std::fread(text, 1, sizeof text - 1, pipe);
        ::pclose(pipe);
        double absolute = 0, normalised = 1;
        ASSERT_EQ(std::sscanf(std::string(text, got).c_str(), "%lf (%lf)", &absolute, &normalised), 2) << text;
        EXPECT_LT(normalised, 0.03) << text;
    }
    fs::remove(rendered);
}

// A second run (all text and pictures, and a few sounds of each kind, to keep
// it quick) must write exactly what the build wrote.
TEST(DemoSynth, WritesTheSameBytesEveryRun) {
    fs::path dir = fs::temp_directory_path() / ("quenvale_demo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string cmd = std::string("\"") + QUENVALE_DEMO_SYNTH + "\" \"" + dir.string() +
                      "\" rain_canopy.ogg gull_alarm.ogg woodpecker.wav > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        fs::path rel = fs::relative(entry.path(), dir);
        EXPECT_TRUE(readFile(entry.path()) == readFile(demoDir() / rel)) << rel << " differs";
    }
    EXPECT_GT(files, 20u);
    EXPECT_TRUE(fs::is_regular_file(dir / "sounds/woodpecker.wav"));
    // Only the sounds asked for.
    size_t sounds = 0;
    for (const auto& entry : fs::directory_iterator(dir / "sounds")) sounds += entry.is_regular_file();
    EXPECT_EQ(sounds, 3u);
    fs::remove_all(dir);
}

}  // namespace
