// Checks the demo installation written by quenvale_demo_synth: the catalogue
// and description files parse, every sound decodes as the player expects and
// loops cleanly, the pictures and icons are well-formed, and the synthesizer
// is deterministic.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

// Every sound of the catalogue, decoded once for all audio tests.
class DemoSounds : public ::testing::Test {
protected:
    struct Entry {
        std::string ambience;
        SoundLine line;
        Pcm pcm;
    };
    static void SetUpTestSuite() {
        std::vector<std::string> errors;
        entries_ = new std::vector<Entry>;
        for (const Ambience& a : loadCatalogue(errors))
            for (const SoundLine& s : a.desc.sounds) entries_->push_back({a.name, s, decode(demoDir() / s.file)});
    }
    static void TearDownTestSuite() {
        delete entries_;
        entries_ = nullptr;
    }
    static std::vector<Entry>* entries_;
};
std::vector<DemoSounds::Entry>* DemoSounds::entries_ = nullptr;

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
    EXPECT_GE(all.size(), 6u);
    std::set<std::string> names;
    for (const Ambience& a : all) {
        SCOPED_TRACE(a.descFile);
        EXPECT_TRUE(names.insert(a.name).second) << "duplicate name " << a.name;
        for (const std::string& e : a.desc.errors) ADD_FAILURE() << e;
        EXPECT_GE(a.desc.comments, 1);
        ASSERT_EQ(a.desc.images.size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(demoDir() / a.desc.images[0])) << a.desc.images[0];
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
        EXPECT_LE(s.size(), 8u);
        auto count = [&s](auto pred) { return std::count_if(s.begin(), s.end(), pred); };
        EXPECT_GE(count([](const SoundLine& l) { return l.oneShot; }), 2);
        EXPECT_GE(count([](const SoundLine& l) { return l.oneShot && l.group == 0; }), 1);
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

TEST_F(DemoSounds, DecodeAsStereo44100WithoutClipping) {
    ASSERT_FALSE(entries_->empty());
    for (const Entry& e : *entries_) {
        SCOPED_TRACE(e.line.file);
        ASSERT_EQ(e.pcm.error, "");
        EXPECT_EQ(e.pcm.channels, 2);
        EXPECT_EQ(e.pcm.rate, 44100);
        double seconds = double(e.pcm.frames()) / 44100.0;
        if (e.line.oneShot) {
            EXPECT_GE(seconds, 1.0);
            EXPECT_LE(seconds, 6.0);
        } else {
            EXPECT_GE(seconds, 20.0);
            EXPECT_LE(seconds, 60.0);
        }
        int peak = 0;
        for (int16_t v : e.pcm.samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, 32000) << "clips or nearly so";
        EXPECT_GT(peak, 1000) << "practically silent";
    }
}

TEST_F(DemoSounds, ContinuousSoundsLoopWithoutAJump) {
    for (const Entry& e : *entries_) {
        if (e.line.oneShot || e.pcm.frames() < 2) continue;
        for (int ch = 0; ch < e.pcm.channels; ++ch) {
            std::vector<int> steps;
            for (size_t i = 1; i < e.pcm.frames(); ++i) steps.push_back(std::abs(e.pcm.at(i, ch) - e.pcm.at(i - 1, ch)));
            auto p999 = steps.begin() + std::ptrdiff_t(steps.size() * 999 / 1000);
            std::nth_element(steps.begin(), p999, steps.end());
            int seam = std::abs(e.pcm.at(0, ch) - e.pcm.at(e.pcm.frames() - 1, ch));
            EXPECT_LE(seam, *p999) << e.line.file << " channel " << ch;
        }
    }
}

TEST_F(DemoSounds, OneShotsFadeInAndOut) {
    for (const Entry& e : *entries_) {
        if (!e.line.oneShot || e.pcm.frames() < 1000) continue;
        int peak = 0;
        for (int16_t v : e.pcm.samples) peak = std::max(peak, std::abs(int(v)));
        auto edge = [&e](size_t from, size_t to) {
            int m = 0;
            for (size_t i = from; i < to; ++i)
                for (int ch = 0; ch < e.pcm.channels; ++ch) m = std::max(m, std::abs(e.pcm.at(i, ch)));
            return m;
        };
        const size_t n = e.pcm.frames();
        EXPECT_LE(edge(0, 16), peak / 10) << e.line.file << " starts abruptly";
        EXPECT_LE(edge(n - 220, n), peak / 10) << e.line.file << " ends abruptly";
    }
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
                      "\" rain_base.ogg gull.ogg thunder_near.wav > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        fs::path rel = fs::relative(entry.path(), dir);
        EXPECT_TRUE(readFile(entry.path()) == readFile(demoDir() / rel)) << rel << " differs";
    }
    EXPECT_GT(files, 20u);
    EXPECT_TRUE(fs::is_regular_file(dir / "sounds/thunder_near.wav"));
    fs::remove_all(dir);
}

}  // namespace
