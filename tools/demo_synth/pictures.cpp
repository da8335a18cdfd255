// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "dsp.h"

namespace qdemo {

// Window layout of the main window background (images/ocean_image.jpg).
// Tune these after a screenshot of the running player.
constexpr int kWindowW = 402, kWindowH = 302;
// The title text is centred in this height: with a 7-row font at scale 2 it is 14 px tall, so it
// starts at (30 - 14) / 2 = 8.
constexpr int kTitleStripH = 30;
constexpr int kTitleTextX = 10, kTitleTextScale = 2;
// First and last pixel of the cross and the bar, both included; background() adds half a pixel so
// that the strokes run through pixel centres.
constexpr int kCloseX0 = 383, kCloseX1 = 389, kCloseY0 = 3, kCloseY1 = 9;
constexpr int kMinimiseX0 = 371, kMinimiseX1 = 378, kMinimiseY0 = 3, kMinimiseY1 = 9;
// Where GTK places the controls (measured on a screenshot of the window).
constexpr int kMasterSliderX0 = 177, kMixSliderX0 = 164, kSliderW = 150;
constexpr int kMasterSliderY = 83, kIntensitySliderY = 107, kActivitySliderY = 131;
constexpr int kLabelGap = 6, kLabelScale = 2;  // labels end kLabelGap left of their slider
// In background() the chooser's numbers only set the top and right edges of the panel behind the
// controls; nothing is drawn for the chooser itself.
constexpr int kChooserX = 177, kChooserY = 41, kChooserW = 150;
constexpr int kStopX = 51, kStopY = 180, kPlayX = 307, kPlayY = 180, kButtonSize = 40;
// The size is also that of the canvas for the startup and ambience pictures. Their scenes are
// drawn with literal coordinates up to 200 and 106, so a change here needs the scenes redrawn to
// fit.
constexpr int kPictureX = 101, kPictureY = 148, kPictureW = 200, kPictureH = 106;
constexpr int kStatusX = 76, kStatusY = 259, kStatusW = 250, kStatusH = 19;

namespace {

// Channels run from 0 to 1 but are not held there: grain() can push them past either end, and
// Canvas::rgb() clamps them when the bytes are made.
struct Color {
    double r, g, b;
};

// Takes 0xRRGGBB, so 0x0e3550 becomes 14/255, 53/255, 80/255.
Color hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
// Gives `a` at t = 0 and `b` at t = 1. `t` is not clamped, so a value past 1 runs on beyond `b`;
// drawSea's last wave does so slightly, with t = 1.02.
Color mix(Color a, Color b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

using Shape = std::function<bool(double, double)>;

// ---------------------------------------------------------------- 5x7 font

const std::map<char, std::vector<const char*>>& font() {
    // A glyph must have 7 rows of 5 characters, because Canvas::text reads them by index without
    // checking. New wording may need letters added here: a character that has no glyph is drawn as
    // an empty cell.
    static const std::map<char, std::vector<const char*>> glyphs = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
        {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
        {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
        {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
        {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
        {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
        {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
        {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
        {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
        {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
        {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'y', {".....", ".....", "#...#", "#...#", ".####", "....#", ".###."}},
    };
    return glyphs;
}

// A letter takes 5 columns and a gap of 1, and the gap after the last letter is taken off.
// "Volume" at scale 2 gives 6 * 12 - 2 = 70 px. The advance of 6 must stay the same as in
// Canvas::text, or aligned labels drift.
int textWidth(const std::string& text, int scale) { return text.empty() ? 0 : int(text.size()) * 6 * scale - scale; }

// ------------------------------------------------------------------ canvas

class Canvas {
public:
    // Starts out black and opaque, stored row by row from the top. The width is widened to size_t
    // before the product so that it is not computed as an int.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, Color{0, 0, 0}) {}
    int w() const { return w_; }
    int h() const { return h_; }

    // The point where the drawing methods meet the pixels: it drops whatever lies outside the
    // canvas, so scenes may place things partly or wholly off the edge. Opacity above 1 counts as
    // 1, which keeps mix() from overshooting.
    void set(int x, int y, Color c, double a = 1.0) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
        Color& p = px_[size_t(y) * w_ + x];
        p = mix(p, c, std::min(1.0, a));
    }
    Color get(int x, int y) const { return px_[size_t(y) * w_ + x]; }

    // Row y1 is excluded, and row y1 - 1 gets exactly `bottom`: for 0 to 60, row 59 has t = 59 /
    // 59. The divisor is at least 1 so that a gradient of one row does not divide by zero.
    // Clipping at the canvas edge leaves the colours of the visible rows as they were, since t is
    // counted from the unclipped y0.
    void vgradient(int y0, int y1, Color top, Color bottom) {
        for (int y = std::max(0, y0); y < std::min(h_, y1); ++y) {
            Color c = mix(top, bottom, double(y - y0) / std::max(1, y1 - y0 - 1));
            for (int x = 0; x < w_; ++x) set(x, y, c);
        }
    }

    // Fills every pixel of the box in proportion to how much of it lies in
    // the shape (4x4 samples per pixel).
    void fill(double x0, double y0, double x1, double y1, const Shape& inside, Color c, double alpha = 1.0) {
        // The box only limits which pixels are tested and `inside` decides the outline, so a box
        // smaller than the shape would cut it off. It is rounded outwards and then clipped to the
        // canvas; a box wholly outside leaves the loops nothing to do.
        int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        int ix1 = std::min(w_ - 1, int(std::ceil(x1))), iy1 = std::min(h_ - 1, int(std::ceil(y1)));
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in both directions. A
                // pixel with 8 of its 16 samples inside, drawn at alpha 0.6, is blended at 0.3,
                // which is what smooths the edges.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
                if (hits) set(x, y, c, alpha * hits / 16.0);
            }
    }

    // A radius below half a pixel still works: it catches a few samples and comes out as a faint
    // dot, which the night skies use for stars.
    void circle(double cx, double cy, double r, Color c, double alpha = 1.0) {
        fill(cx - r, cy - r, cx + r, cy + r,
             [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c, alpha);
    }

    void ellipse(double cx, double cy, double rx, double ry, double angle, Color c, double alpha = 1.0) {
        // A square of the longer radius encloses the ellipse at any angle, so the box need not be
        // worked out from the rotation.
        double ca = std::cos(angle), sa = std::sin(angle), r = std::max(rx, ry);
        fill(cx - r, cy - r, cx + r, cy + r,
             [=](double x, double y) {
                 // Turns the point back by `angle` into the ellipse's own axes and scales by the
                 // radii, which leaves a unit circle to test. With y pointing down, a positive
                 // angle turns the ellipse clockwise on screen. Neither radius may be zero.
                 double u = ((x - cx) * ca + (y - cy) * sa) / rx, v = (-(x - cx) * sa + (y - cy) * ca) / ry;
                 return u * u + v * v <= 1;
             },
             c, alpha);
    }

    // The right and bottom edges are excluded, so rectangles that share an edge share no sample.
    // On whole coordinates the pixels are covered fully or not at all, which keeps the font's
    // cells sharp; fractional edges give partly covered rows.
    void rect(double x0, double y0, double x1, double y1, Color c, double alpha = 1.0) {
        fill(x0, y0, x1, y1, [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, c, alpha);
    }

    void roundRect(double x0, double y0, double x1, double y1, double r, Color c, double alpha = 1.0) {
        fill(x0, y0, x1, y1,
             [=](double x, double y) {
                 if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
                 // How far the point lies beyond the inner box that is shrunk by r on each side;
                 // zero along the straight edges. With r = 8, a point 2 px in from both sides of a
                 // corner has dx = dy = 6, and 72 > 64 puts it outside. `r` should be at most half
                 // the shorter side.
                 double dx = std::max({x0 + r - x, 0.0, x - (x1 - r)}), dy = std::max({y0 + r - y, 0.0, y - (y1 - r)});
                 return dx * dx + dy * dy <= r * r;
             },
             c, alpha);
    }

    void polygon(const std::vector<std::pair<double, double>>& pts, Color c, double alpha = 1.0) {
        // Starts as an inverted box that the first point replaces. With no points it stays
        // inverted, fill() visits no pixel, and the test below, which needs a last point, is not
        // run.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (auto& p : pts) {
            x0 = std::min(x0, p.first);
            x1 = std::max(x1, p.first);
            y0 = std::min(y0, p.second);
            y1 = std::max(y1, p.second);
        }
        fill(x0, y0, x1, y1,
             [&pts](double x, double y) {
                 bool in = false;
                 // Even-odd rule: a ray from the sample towards larger x flips `in` at each edge
                 // it crosses. `j` trails `i` and starts at the last point, so the outline closes
                 // by itself and the first point need not be repeated.
                 for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                     double xi = pts[i].first, yi = pts[i].second, xj = pts[j].first, yj = pts[j].second;
                     // Comparing both ends with the same strict `>` counts a corner shared by two
                     // edges properly, and skips horizontal edges, for which the division by yj -
                     // yi would be by zero.
                     if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
                 }
                 return in;
             },
             c, alpha);
    }

    // The shape is the set of points within half the width of the segment, so both ends are round
    // and the box grows by that radius on each side.
    void line(double ax, double ay, double bx, double by, double width, Color c, double alpha = 1.0) {
        double r = width / 2;
        fill(std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r,
             [=](double x, double y) {
                 double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
                 // Position of the nearest point along the segment, 0 at a and 1 at b; clamping it
                 // makes the round ends. A segment of no length uses t = 0 and becomes a dot.
                 double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
                 double ex = ax + t * dx - x, ey = ay + t * dy - y;
                 return ex * ex + ey * ey <= r * r;
             },
             c, alpha);
    }

    // A smooth curve through y = f(x), drawn as short segments.
    void curve(double x0, double x1, const std::function<double(double)>& f, double width, Color c, double alpha) {
        // Steps are 2 px and the last one may pass x1 by less than that. The round ends of
        // neighbouring lines overlap, so bends show no gaps. `f` is called twice at an inner joint
        // and must give the same value both times.
        for (double x = x0; x < x1; x += 2) line(x, f(x), x + 2, f(x + 2), width, c, alpha);
    }

    // Falls off with the square of the remaining distance: halfway out, a strength of 0.7 is down
    // to 0.7 * 0.25 = 0.175, and it reaches zero at r, so no rim shows. One sample per pixel is
    // enough for something this smooth.
    void glow(double cx, double cy, double r, Color c, double strength) {
        for (int y = std::max(0, int(cy - r)); y < std::min(h_, int(cy + r) + 1); ++y)
            for (int x = std::max(0, int(cx - r)); x < std::min(w_, int(cx + r) + 1); ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
                if (d < 1) set(x, y, c, strength * (1 - d) * (1 - d));
            }
    }

    // `x`, `y` is the top left corner of the first cell. Each font dot becomes a square of `scale`
    // pixels, and unknown characters still advance the pen, in step with textWidth.
    void text(int x, int y, const std::string& s, int scale, Color c, double alpha = 1.0) {
        for (char ch : s) {
            auto it = font().find(ch);
            if (it != font().end())
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (it->second[size_t(row)][col] == '#')
                            rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c,
                                 alpha);
            x += 6 * scale;
        }
    }

    // Text with a soft dark shadow, for legibility on busy backgrounds.
    void label(int x, int y, const std::string& s, int scale, Color c) {
        // The shadow goes first, so that the letters cover it except for one pixel to the right
        // and below.
        text(x + 1, y + 1, s, scale, Color{0, 0, 0}, 0.55);
        text(x, y, s, scale, c);
    }

    // Adds the same offset to the three channels of a pixel, which changes its brightness and not
    // its tint. The scenes call it last; anything drawn afterwards would lie on top without grain.
    void grain(uint64_t seed, double amount) {
        Rng rng(seed);
        for (Color& p : px_) {
            double d = rng.bi() * amount;
            p = {p.r + d, p.g + d, p.b + d};
        }
    }

    // Packs the pixels as R, G, B bytes in rows from the top with no padding, the layout writeJpeg
    // relies on for its row addresses. Clamping comes before the conversion because grain() may
    // have left 0..1; 0.5 becomes 127.5 and rounds to 128.
    std::vector<unsigned char> rgb() const {
        std::vector<unsigned char> out;
        out.reserve(px_.size() * 3);
        auto q = [](double v) { return (unsigned char)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
        for (const Color& p : px_) {
            out.push_back(q(p.r));
            out.push_back(q(p.g));
            out.push_back(q(p.b));
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<Color> px_;
};

// ----------------------------------------------------------------- writers

void writeJpeg(const std::string& path, const Canvas& c) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before the compressor is created, since creation itself
    // may report an error through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    // Size and colour space come before jpeg_set_defaults, which chooses its settings from
    // in_color_space. The quality comes after it, as the defaults would overwrite it.
    cinfo.image_width = JDIMENSION(c.w());
    cinfo.image_height = JDIMENSION(c.h());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> data = c.rgb();
    // The library advances next_scanline itself as it takes rows, so the loop has no counter of
    // its own. A row starts at its number times width times 3 bytes.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &data[size_t(cinfo.next_scanline) * size_t(c.w()) * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing writes out what the compressor still holds, so it must come before the file is
    // closed. libjpeg leaves the FILE open; closing it is this function's job, and the check there
    // catches data that could not be flushed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

// Appends one chunk: length, four-letter type, data, checksum. The length counts the data alone,
// while the checksum covers type and data, which is why `start` is noted after the length is
// written. An empty chunk such as IEND has length 0 and still gets a checksum.
void pngChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    // PNG stores its numbers with the high byte first, whatever the machine does: 256 is written
    // as 0, 0, 1, 0.
    auto be32 = [&out](uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back((unsigned char)(v >> (8 * i)));
    };
    be32(uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(uint32_t(crc32(0L, &out[start], uInt(out.size() - start))));
}

// RGBA, 8 bits per channel, no filtering.
void writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
    // A PNG row begins with a byte naming its filter, and 0 means none. An icon of side 16
    // therefore gives 16 * (1 + 64) = 1040 bytes here.
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + size_t(y) * w * 4, rgba.begin() + size_t(y + 1) * w * 4);
    }
    // compressBound gives the worst case, so the buffer is large enough for any input of this
    // size. compress2 takes packedSize as the room available and returns the bytes used, and the
    // resize below drops the rest.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib failed for " + path);
    packed.resize(packedSize);
    std::vector<unsigned char> ihdr;
    // The header holds width and height as four bytes each, then bit depth 8, colour type 6
    // (RGBA), and zeros for the standard compression, standard filtering and no interlacing: 13
    // bytes in all.
    for (int v : {w, h})
        for (int i = 3; i >= 0; --i) ihdr.push_back((unsigned char)(uint32_t(v) >> (8 * i)));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    pngChunk(out, "IHDR", ihdr);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    // A short write is remembered instead of thrown at once, so that the file is closed first. The
    // check below calls fclose before it looks at `ok`, which covers both kinds of failure.
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

void writeText(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends as they are in the string on systems that would otherwise
    // translate them.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

// ---------------------------------------------------------------- pictures

void drawSea(Canvas& c, double horizon, uint64_t seed, Color deep, Color light) {
    // Draws 14 translucent waves from the horizon to the bottom of the canvas, growing higher,
    // thicker, lighter and denser as they come nearer. On the window background, with horizon 150
    // and height 302, the first lies at about y = 155 and the last at about 297. Whatever should
    // hide the water must be painted after this call.
    Rng rng(seed);
    for (int k = 0; k < 14; ++k) {
        double y = horizon + (c.h() - horizon) * (k + 0.5) / 14.0, amp = 1 + k * 0.25;
        // Radians per pixel, so a wave is roughly 105 to 209 px long. The random phase keeps the
        // crests from lining up.
        double freq = rng.range(0.03, 0.06), phase = rng.range(0, 6.28);
        c.curve(0, c.w(), [=](double x) { return y + amp * std::sin(x * freq + phase); }, 1.0 + k * 0.08,
                mix(deep, light, 0.5 + 0.04 * k), 0.22 + 0.02 * k);
    }
}

Canvas background() {
    // Painted from back to front: water, title strip, panel and labels, frames, and grain over the
    // whole. The places come from the layout constants at the top, which must agree with where the
    // window puts its controls.
    Canvas c(kWindowW, kWindowH);
    c.vgradient(0, kWindowH, hex(0x0e3550), hex(0x0a2236));
    c.glow(kWindowW * 0.5, kWindowH * 0.35, 260, hex(0x2f7f9f), 0.45);
    drawSea(c, 150, 7, hex(0x0a2236), hex(0x6fb8cf));

    // Title strip.
    for (int y = 0; y < kTitleStripH; ++y)
        for (int x = 0; x < kWindowW; ++x) c.set(x, y, mix(hex(0x06131f), hex(0x0b2031), y / double(kTitleStripH)));
    c.rect(0, kTitleStripH - 1, kWindowW, kTitleStripH, hex(0x3d8aa8), 0.7);
    c.label(kTitleTextX, (kTitleStripH - 7 * kTitleTextScale) / 2, "Quenvale", kTitleTextScale, hex(0xd8eef5));
    Color mark = hex(0xc9dde6);
    c.line(kCloseX0 + 0.5, kCloseY0 + 0.5, kCloseX1 + 0.5, kCloseY1 + 0.5, 1.6, mark);
    c.line(kCloseX1 + 0.5, kCloseY0 + 0.5, kCloseX0 + 0.5, kCloseY1 + 0.5, 1.6, mark);
    // The bar runs from y = 7.5 to 9.5: row 8 is full and rows 7 and 9 are half covered, a soft
    // line at the foot of the symbol.
    c.rect(kMinimiseX0, kMinimiseY1 - 1.5, kMinimiseX1 + 1, kMinimiseY1 + 0.5, mark);

    // Panel behind the controls, labels left of the sliders.
    c.roundRect(40, kChooserY - 8, kChooserX + kChooserW + 50, kActivitySliderY + 16, 8, hex(0x04101a), 0.35);
    struct SliderLabel {
        const char* text;
        int sliderX0;
        int y;
    };
    const SliderLabel labels[] = {{"Volume", kMasterSliderX0, kMasterSliderY},
                                  {"Intensity", kMixSliderX0, kIntensitySliderY},
                                  {"Activity", kMixSliderX0, kActivitySliderY}};
    for (const SliderLabel& l : labels) {
        // Right-aligns the label against its slider: "Volume" is 70 px wide, so it starts at 177 -
        // 6 - 70 = 101. The line below lifts it by half its 14 px height to centre it on the
        // slider's y.
        int x = l.sliderX0 - kLabelGap - textWidth(l.text, kLabelScale);
        c.label(x, l.y - 7 * kLabelScale / 2, l.text, kLabelScale, hex(0xcfe6ee));
        // A dark groove 4 px high under the slider; with a radius of 2 its ends are half circles.
        c.roundRect(l.sliderX0, l.y - 2, l.sliderX0 + kSliderW, l.y + 2, 2, hex(0x02080d), 0.35);
    }

    // Frame round the ambience picture and the status line.
    c.roundRect(kPictureX - 4, kPictureY - 4, kPictureX + kPictureW + 4, kPictureY + kPictureH + 4, 5,
                hex(0x03101a), 0.6);
    // Lies 2 px inside the dark box drawn before it, which leaves a dark rim round a lighter one.
    // In the other order the dark box would cover this one.
    c.roundRect(kPictureX - 2, kPictureY - 2, kPictureX + kPictureW + 2, kPictureY + kPictureH + 2, 3,
                hex(0x4f9ab6), 0.5);
    c.roundRect(kStatusX - 4, kStatusY - 2, kStatusX + kStatusW + 4, kStatusY + kStatusH + 2, 6, hex(0x04101a), 0.45);
    // The loop tells the buttons apart by their x, so kStopX and kPlayX must differ. The dark disc
    // reaches 4 px beyond the button's edge.
    for (int b : {kStopX, kPlayX})
        c.circle(b + kButtonSize / 2.0, (b == kStopX ? kStopY : kPlayY) + kButtonSize / 2.0, kButtonSize / 2.0 + 4,
                 hex(0x03101a), 0.45);
    c.grain(8, 0.008);
    return c;
}

Canvas button(bool play) {
    // JPEG has no transparency, so the corners outside the round button are filled with dark blues
    // like those of the window background.
    Canvas c(kButtonSize, kButtonSize);
    c.vgradient(0, kButtonSize, hex(0x0d2c42), hex(0x0a2236));
    double m = kButtonSize / 2.0;
    // Two discs make the rim: the darker one, 1.5 px smaller in radius, leaves a light ring. The
    // fill after them brightens the upper half of the inner disc as a sheen.
    c.circle(m, m, m - 1, hex(0x5aa7c4));
    c.circle(m, m, m - 2.5, hex(0x154a66));
    c.fill(0, 0, kButtonSize, kButtonSize,
           [m](double x, double y) { return (x - m) * (x - m) + (y - m) * (y - m) <= (m - 2.5) * (m - 2.5) && y < m; },
           hex(0x2a6f8e), 0.6);
    Color glyph = hex(0xeaf6fa);
    // The triangle reaches 6 px left of the centre and 9 px right, because its bulk lies towards
    // the flat side; its corners then average to within 1 px of the middle.
    if (play)
        c.polygon({{m - 6, m - 9}, {m - 6, m + 9}, {m + 9, m}}, glyph);
    else
        c.roundRect(m - 7, m - 7, m + 7, m + 7, 1.5, glyph);
    return c;
}

Canvas startup() {
    Canvas c(kPictureW, kPictureH);
    // Sky and sea meet at row 60. The sun spans y = 44 to 72 and so crosses the horizon, and
    // drawSea, coming after it, runs waves over its lower part.
    c.vgradient(0, 60, hex(0x1b3d5c), hex(0xe0a872));
    c.vgradient(60, kPictureH, hex(0x1d5670), hex(0x0b2535));
    c.circle(150, 58, 14, hex(0xf6d59a), 0.9);
    c.glow(150, 58, 45, hex(0xf6c27a), 0.5);
    drawSea(c, 60, 11, hex(0x0b2535), hex(0xf2c68e));
    const std::string name = "Quenvale";
    c.label((kPictureW - textWidth(name, 3)) / 2, 18, name, 3, hex(0xffffff));
    c.grain(12, 0.01);
    return c;
}

Canvas rainPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, kPictureH, hex(0x66737c), hex(0x2c3b34));
    Rng rng(21);
    // Positions reach past the canvas so that leaves are cut by the edge and the border does not
    // look empty. Leaves and rain draw from one generator, so an extra draw here would also move
    // the streaks that follow.
    for (int k = 0; k < 70; ++k) {
        double x = rng.range(-10, 210), y = rng.range(-5, 110);
        Color leaf = mix(hex(0x1f4d26), hex(0x5f9a3e), rng.uni());
        c.ellipse(x, y, rng.range(9, 16), rng.range(4, 7), rng.range(0, 3.14), leaf, 0.9);
    }
    for (int k = 0; k < 160; ++k) {
        double x = rng.range(-20, 210), y = rng.range(-10, 106), len = rng.range(6, 14);
        // Streaks lean to the right: one of length 10 falls 10 px and shifts 3.
        c.line(x, y, x + len * 0.3, y + len, 0.8, hex(0xdfe8ee), 0.45);
    }
    c.grain(22, 0.012);
    return c;
}

Canvas coastPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, 52, hex(0x7fb0d6), hex(0xe2ecf0));
    c.glow(55, 25, 40, hex(0xfff4d8), 0.7);
    c.circle(55, 25, 9, hex(0xfff8e6));
    c.vgradient(52, 80, hex(0x2f7aa0), hex(0x1f5877));
    drawSea(c, 52, 31, hex(0x1f5877), hex(0xcfe8f2));
    // Painted after drawSea, whose waves run to the bottom of the canvas, so that the beach covers
    // those below the shoreline.
    c.polygon({{0, 82}, {60, 76}, {130, 80}, {200, 74}, {200, 106}, {0, 106}}, hex(0xa59d8e));
    // Shingle: rounded pebbles, larger down the beach.
    Rng pebbles(33);
    for (int k = 0; k < 260; ++k) {
        // Perspective: the base size grows from 0.8 at y = 80 to about 2.5 at y = 108, before the
        // random stretch of both radii.
        const double y = pebbles.range(80, 108), size = 0.8 + (y - 80) * 0.06;
        c.ellipse(pebbles.range(-4, 204), y, size * pebbles.range(1.0, 1.8), size * pebbles.range(0.7, 1.1),
                  pebbles.range(0, 3.14), mix(hex(0x6f6a63), hex(0xd9d3c7), pebbles.uni()), 0.9);
    }
    // A pale line of foam that swings 3 px either side of y = 79, laid over the pebbles near the
    // shoreline.
    c.curve(0, 200, [](double x) { return 79 - 3 * std::sin(x * 0.05); }, 2.2, hex(0xf4f8fa), 0.8);
    // Each pair is the low middle point of a shallow V of two strokes. The first one spells out
    // its type so that the list has an element type the other braces can use.
    for (auto g : {std::pair<double, double>{120, 22}, {140, 30}, {158, 18}}) {
        c.line(g.first - 5, g.second - 2, g.first, g.second, 1.1, hex(0x35424a));
        c.line(g.first, g.second, g.first + 5, g.second - 2, 1.1, hex(0x35424a));
    }
    c.grain(32, 0.01);
    return c;
}

Canvas meadowPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, kPictureH, hex(0x070b22), hex(0x1f2e55));
    Rng rng(41);
    for (int k = 0; k < 70; ++k) c.circle(rng.range(0, 200), rng.range(0, 70), rng.range(0.3, 0.8), hex(0xffffff), rng.range(0.4, 1));
    c.circle(160, 22, 10, hex(0xf2efd8));
    // Cuts the moon to a crescent by covering it with a disc shifted 5 px right and 3 px up. Its
    // colour imitates the sky gradient near that height, so a change to the gradient needs a
    // matching change here.
    c.circle(165, 19, 9, hex(0x0b1230));
    c.polygon({{0, 80}, {50, 70}, {110, 76}, {170, 66}, {200, 70}, {200, 106}, {0, 106}}, hex(0x0b1a12));
    // Blades are rooted on the bottom edge and rise 8 to 24 px, with tips up to 4 px to either
    // side.
    for (int k = 0; k < 140; ++k) {
        double x = rng.range(0, 200), h = rng.range(8, 24);
        c.line(x, 106, x + rng.range(-4, 4), 106 - h, 0.9, hex(0x081309));
    }
    for (int k = 0; k < 9; ++k) {
        double x = rng.range(10, 190), y = rng.range(70, 98);
        // A wide soft halo first, then a small bright core on top of it.
        c.glow(x, y, 5, hex(0xe8f27a), 0.7);
        c.circle(x, y, 0.8, hex(0xf8ffb0));
    }
    c.grain(42, 0.01);
    return c;
}

Canvas windPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, kPictureH, hex(0x5f84ad), hex(0xd3dde6));
    c.polygon({{0, 70}, {40, 32}, {70, 55}, {110, 20}, {150, 50}, {175, 35}, {200, 48}, {200, 106}, {0, 106}},
              hex(0x7c8ba0));
    // The snow caps reuse the summits of the ridge painted before them, here (110, 20), so a
    // summit and its cap must be moved together. The nearer ridge comes after these caps, and its
    // own cap after that.
    c.polygon({{95, 31}, {110, 20}, {124, 30}, {116, 28}, {109, 34}, {102, 29}}, hex(0xf2f5f8));
    c.polygon({{33, 38}, {40, 32}, {48, 38}, {42, 37}}, hex(0xf2f5f8));
    c.polygon({{0, 90}, {30, 62}, {55, 80}, {90, 50}, {130, 82}, {165, 60}, {200, 85}, {200, 106}, {0, 106}},
              hex(0x3d4a5b));
    c.polygon({{80, 58}, {90, 50}, {100, 58}, {93, 56}, {88, 60}}, hex(0xe9eef2));
    // Six streaks of 110 px, each starting 12 px lower and 12 px further right than the one
    // before, with a shifted phase so that they do not run parallel.
    for (int k = 0; k < 6; ++k) {
        double y = 14 + k * 12, ph = k * 1.3;
        c.curve(10 + k * 12, 120 + k * 12, [=](double x) { return y + 3 * std::sin(x * 0.05 + ph); }, 1.0,
                hex(0xffffff), 0.4);
    }
    c.grain(52, 0.01);
    return c;
}

Canvas campfirePicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, 80, hex(0x07060d), hex(0x1b1010));
    c.vgradient(80, kPictureH, hex(0x1c130c), hex(0x0c0805));
    c.glow(100, 75, 90, hex(0xff8a2a), 0.45);
    c.polygon({{72, 92}, {76, 86}, {128, 78}, {130, 85}}, hex(0x4a2c18));
    c.polygon({{70, 80}, {74, 75}, {130, 90}, {126, 95}}, hex(0x5a3520));
    // Three flames nested on the same base line y = 84, painted from the large dark one to the
    // small bright one; another order would bury the inner ones.
    c.polygon({{82, 84}, {92, 50}, {100, 64}, {106, 36}, {114, 62}, {120, 52}, {122, 84}}, hex(0xe8561a));
    c.polygon({{90, 84}, {98, 60}, {104, 70}, {108, 50}, {114, 84}}, hex(0xffa030));
    c.polygon({{96, 84}, {102, 68}, {106, 74}, {110, 84}}, hex(0xffe27a));
    Rng rng(61);
    for (int k = 0; k < 20; ++k) c.circle(rng.range(80, 125), rng.range(10, 50), rng.range(0.5, 1.1), hex(0xffc060), rng.range(0.5, 1));
    c.grain(62, 0.01);
    return c;
}

Canvas brookPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, kPictureH, hex(0x3f6b4a), hex(0x173722));
    Rng rng(71);
    for (int k = 0; k < 14; ++k) {
        double x = rng.range(-5, 205), base = rng.range(40, 70), hgt = rng.range(35, 60), wd = rng.range(9, 16);
        // The trunk goes first and extends 6 px below the foliage, whose triangle then hides its
        // top.
        c.rect(x - 1.5, base - 2, x + 1.5, base + 6, hex(0x2a1d12));
        c.polygon({{x, base - hgt}, {x - wd, base}, {x + wd, base}}, mix(hex(0x0f2a18), hex(0x25503a), rng.uni()));
    }
    // The stream widens from 16 px at y = 60 to 105 px at the bottom edge, which gives the depth.
    // It covers any tree that stands in its way.
    c.polygon({{92, 60}, {108, 60}, {128, 75}, {150, 90}, {165, 106}, {60, 106}, {78, 88}, {90, 72}}, hex(0x5d9ac0));
    for (int k = 0; k < 12; ++k) {
        // The middle of the glints drifts right with the stream's bend, from about 101 at y = 64
        // to 109 at y = 104, before the random offset.
        double y = rng.range(64, 104), x = 100 + (y - 60) * 0.2 + rng.range(-15, 15);
        c.line(x - 5, y, x + 5, y, 0.9, hex(0xe4f3fa), 0.7);
    }
    for (int k = 0; k < 10; ++k)
        c.ellipse(rng.range(60, 160), rng.range(80, 104), rng.range(3, 6), rng.range(2, 3.5), 0, hex(0x7d8279));
    c.grain(72, 0.012);
    return c;
}

Canvas stormPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, kPictureH, hex(0x1c2230), hex(0x3a4250));
    Rng rng(81);
    // Heavy clouds, lit from within.
    for (int k = 0; k < 26; ++k)
        c.ellipse(rng.range(-10, 210), rng.range(-5, 40), rng.range(18, 40), rng.range(8, 16), 0,
                  mix(hex(0x252c3a), hex(0x4a5468), rng.uni()), 0.8);
    c.glow(128, 30, 70, hex(0xbfc9ff), 0.35);
    // The bolt.
    const std::vector<std::pair<double, double>> bolt = {{130, 20}, {122, 42}, {133, 48}, {118, 76}, {127, 80}, {112, 106}};
    // A wide faint stroke under a thin bright one gives the bolt its halo. The condition is
    // written k + 1 < size because each step needs the next point as well.
    for (size_t k = 0; k + 1 < bolt.size(); ++k) {
        c.line(bolt[k].first, bolt[k].second, bolt[k + 1].first, bolt[k + 1].second, 3.5, hex(0x9fb0ff), 0.35);
        c.line(bolt[k].first, bolt[k].second, bolt[k + 1].first, bolt[k + 1].second, 1.4, hex(0xf4f6ff));
    }
    // Roofs and a tree against the flash.
    c.polygon({{0, 106}, {0, 82}, {22, 68}, {44, 82}, {44, 106}}, hex(0x0d1016));
    c.polygon({{150, 106}, {150, 86}, {172, 72}, {200, 86}, {200, 106}}, hex(0x0d1016));
    c.circle(70, 74, 14, hex(0x0f1a14));
    c.circle(82, 68, 12, hex(0x0f1a14));
    c.rect(74, 80, 78, 106, hex(0x0d1016));
    // The ground strip is painted after the bolt and covers its last 6 px, so the bolt ends behind
    // the skyline. The rain comes later still and falls in front of everything.
    c.rect(0, 100, 200, 106, hex(0x0d1016));
    for (int k = 0; k < 220; ++k) {
        double x = rng.range(-20, 210), y = rng.range(-10, 106), len = rng.range(7, 15);
        c.line(x, y, x + len * 0.25, y + len, 0.7, hex(0xd9e2f0), 0.35);
    }
    c.grain(82, 0.012);
    return c;
}

Canvas winterPicture() {
    Canvas c(kPictureW, kPictureH);
    c.vgradient(0, 70, hex(0x050a1e), hex(0x1d2c52));
    Rng rng(91);
    for (int k = 0; k < 90; ++k)
        c.circle(rng.range(0, 200), rng.range(0, 60), rng.range(0.3, 0.8), hex(0xffffff), rng.range(0.3, 1));
    c.circle(42, 20, 8, hex(0xeef2ff));
    c.glow(42, 20, 30, hex(0xaab8ff), 0.3);
    // Spruces on the far shore.
    for (int k = 0; k < 40; ++k) {
        // Trees stand 5.2 px apart with bases 8 px wide, so that they mostly overlap into one dark
        // band; 40 of them reach just past the right edge. Their feet are at y = 66, where the
        // lake's gradient begins.
        double x = k * 5.2 + rng.range(-2, 2), base = 66, h = rng.range(10, 24);
        c.polygon({{x, base - h}, {x - 4, base}, {x + 4, base}}, hex(0x07101a));
    }
    // The frozen lake, moonlight on the ice, and snow in front.
    c.vgradient(66, 90, hex(0x22345a), hex(0x4a6a96));
    c.ellipse(48, 78, 30, 3, 0, hex(0xdfe8ff), 0.35);
    for (int k = 0; k < 6; ++k) {
        double x = rng.range(20, 180), y = rng.range(70, 88);
        c.line(x, y, x + rng.range(-14, 14), y + rng.range(-2, 2), 0.6, hex(0xcfe0ff), 0.5);
    }
    // The lake's gradient stops at row 90 and the rows below are still black, so this snow bank
    // has to cover them across the full width: its top edge must nowhere be lower than 90.
    c.polygon({{0, 88}, {60, 84}, {130, 90}, {200, 85}, {200, 106}, {0, 106}}, hex(0xdfe6f2));
    for (int k = 0; k < 60; ++k) c.circle(rng.range(0, 200), rng.range(0, 106), rng.range(0.4, 1.0), hex(0xffffff), 0.7);
    c.grain(92, 0.01);
    return c;
}

// The badge's geometry, in units of the icon's side, shared by the pixel
// and the scalable drawing so that both show the same picture.
constexpr double kBadgeRadius = 0.49, kRimInnerRadius = 0.44;
// Centre and radius of the sun. It reaches about 0.38 from the middle of the badge, inside the rim
// that starts at 0.44; a larger or more distant sun would be cut by the rim.
constexpr double kSunU = 0.68, kSunV = 0.3, kSunRadius = 0.11;
constexpr double kWaveThickness = 0.13;
// Kept as 0xRRGGBB numbers because they serve two uses: hex() for the pixel icon and "#%06x" text
// for the SVG.
constexpr unsigned kSeaTop = 0x2f8fb3, kSeaBottom = 0x0b2a44, kFoam = 0xf2fbff, kSun = 0xf6d59a, kRim = 0xdcefff;

// The top edge of the wave band at `u` (0 left, 1 right), as a `v` (0 top).
double waveTop(double u) { return 0.55 + 0.08 * std::sin(u * 2 * kPi * 1.2 + 0.6); }

// A round badge: a sea-blue disc with a white wave across it.
std::vector<unsigned char> icon(int size) {
    // The buffer starts at zero, so pixels the badge does not touch stay fully transparent.
    std::vector<unsigned char> rgba(size_t(size) * size * 4);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double cr = 0, cg = 0, cb = 0, cover = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Sample position as a fraction of the side, which makes the drawing the same
                    // at any icon size.
                    double u = (x + (sx + 0.5) / 4) / size, v = (y + (sy + 0.5) / 4) / size;
                    double d = std::hypot(u - 0.5, v - 0.5);
                    if (d > kBadgeRadius) continue;
                    // Later tests override earlier ones: sea, then wave, then sun, then rim.
                    // iconSvg reaches the same result with its own painting order and a clip.
                    Color c = mix(hex(kSeaTop), hex(kSeaBottom), v);
                    double wave = waveTop(u);
                    if (v > wave && v < wave + kWaveThickness) c = hex(kFoam);
                    if (std::hypot(u - kSunU, v - kSunV) < kSunRadius) c = hex(kSun);
                    if (d > kRimInnerRadius) c = hex(kRim);
                    cr += c.r;
                    cg += c.g;
                    cb += c.b;
                    cover += 1;
                }
            unsigned char* p = &rgba[(size_t(y) * size + x) * 4];
            // Averages over the samples that hit the badge and not over 16, because PNG expects
            // colour that is not multiplied by alpha. An edge pixel with 4 hits keeps the full rim
            // colour and gets alpha 64; dividing by 16 would darken the edge. The test also avoids
            // dividing by zero.
            if (cover > 0) {
                p[0] = (unsigned char)std::lround(cr / cover * 255);
                p[1] = (unsigned char)std::lround(cg / cover * 255);
                p[2] = (unsigned char)std::lround(cb / cover * 255);
            }
            p[3] = (unsigned char)std::lround(cover / 16.0 * 255);
        }
    (void)r;
    return rgba;
}

// The same badge as a scalable drawing, for desktops that draw icons at any size.
std::string iconSvg() {
    constexpr double side = 256;
    auto colour = [](unsigned v) {
        // Room for '#', six digits and the closing zero, so `v` must fit in 24 bits. The padding
        // matters for small red values: 0x0b2a44 has to become "#0b2a44".
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", v);
        return std::string(text);
    };
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        return std::string(text);
    };
    // The wave band: its top edge left to right, then its bottom edge back.
    constexpr int steps = 64;
    // Coordinate pairs that follow the first one after "M" are read as straight lines, so no
    // further command letters are needed. With 64 steps on a side of 256, the points are 4 units
    // apart.
    std::string band = "M";
    for (int i = 0; i <= steps; ++i) {
        const double u = double(i) / steps;
        band += " " + number(u * side) + "," + number(waveTop(u) * side);
    }
    // Runs from right to left so that the outline goes round the band; going left to right again
    // would make it cross itself.
    for (int i = steps; i >= 0; --i) {
        const double u = double(i) / steps;
        band += " " + number(u * side) + "," + number((waveTop(u) + kWaveThickness) * side);
    }
    band += " Z";
    const std::string centre = number(side / 2);
    // The rim is a full disc of radius 125.44 at the bottom, and the sea, wave and sun are clipped
    // to 112.64, which leaves a ring of 12.8. The gradient spans the full height in user space, to
    // match the blend by `v` in icon().
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <defs>\n"
           "    <linearGradient id=\"sea\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"256\" gradientUnits=\"userSpaceOnUse\">\n"
           "      <stop offset=\"0\" stop-color=\"" + colour(kSeaTop) + "\"/>\n"
           "      <stop offset=\"1\" stop-color=\"" + colour(kSeaBottom) + "\"/>\n"
           "    </linearGradient>\n"
           "    <clipPath id=\"inside\"><circle cx=\"" + centre + "\" cy=\"" + centre + "\" r=\"" +
           number(kRimInnerRadius * side) + "\"/></clipPath>\n"
           "  </defs>\n"
           "  <circle cx=\"" + centre + "\" cy=\"" + centre + "\" r=\"" + number(kBadgeRadius * side) +
           "\" fill=\"" + colour(kRim) + "\"/>\n"
           "  <g clip-path=\"url(#inside)\">\n"
           "    <rect width=\"256\" height=\"256\" fill=\"url(#sea)\"/>\n"
           "    <path d=\"" + band + "\" fill=\"" + colour(kFoam) + "\"/>\n"
           "    <circle cx=\"" + number(kSunU * side) + "\" cy=\"" + number(kSunV * side) + "\" r=\"" +
           number(kSunRadius * side) + "\" fill=\"" + colour(kSun) + "\"/>\n"
           "  </g>\n"
           "</svg>\n";
}

}  // namespace

// The "images" directory must already exist under outDir, since opening a file does not create it
// and the writers throw when they cannot open one.
void writePictures(const std::string& outDir, const std::vector<std::string>& ambienceKeys) {
    const std::string dir = outDir + "/images/";
    writeJpeg(dir + "ocean_image.jpg", background());
    writeJpeg(dir + "stopbutton.jpg", button(false));
    writeJpeg(dir + "playbutton.jpg", button(true));
    writeJpeg(dir + "ulbrin.jpg", startup());
    // Holds the drawing functions and not finished canvases, so a scene is rendered only when its
    // key is asked for. A new ambience needs an entry here.
    const std::map<std::string, std::function<Canvas()>> pictures = {
        {"rain", rainPicture},       {"coast", coastPicture},         {"meadow", meadowPicture},
        {"wind", windPicture},       {"campfire", campfirePicture},   {"brook", brookPicture},
        {"storm", stormPicture},     {"winter", winterPicture}};
    for (const std::string& key : ambienceKeys) {
        auto it = pictures.find(key);
        // Thrown in the middle of the work: the files written before the unknown key stay on disk,
        // and the icons are not reached.
        if (it == pictures.end()) throw std::runtime_error("no picture for ambience " + key);
        writeJpeg(dir + key + ".jpg", it->second());
    }
    // 16 to 96 are the window's own; 24, 128 and 256 complete the desktop's
    // usual set for menus and software centres.
    for (int size : kIconSizes)
        writePng(dir + "icon" + std::to_string(size) + ".png", size, size, icon(size));
    writeText(dir + "icon.svg", iconSvg());
}

}  // namespace qdemo
