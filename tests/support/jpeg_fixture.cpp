// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/jpeg_fixture.h"

#include <cmath>
#include <vector>

namespace {
// Builds a whole JPEG in one string: encodeJpeg appends the marker segments, then a BitWriter
// appends the entropy-coded scan to the same string. Each 8 x 8 block becomes three DC values (Y,
// Cb, Cr), which putDc codes with the Huffman tables that putTables declared, so those two must
// change together. BitWriter holds back up to seven bits, so finish() must run before the closing
// marker is put.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out(out) {}
    void put(std::uint32_t code, int length)
    {
        // Highest bit first: put(5, 3) appends 1, 0, 1. A length of 0 appends nothing.
        for (int i = length - 1; i >= 0; --i) {
            current = static_cast<std::uint8_t>((current << 1) | ((code >> i) & 1));
            if (++count == 8)
                flushByte();
        }
    }
    void finish()
    {
        // Goes through put, so flushByte ends the loop by clearing count; on a byte boundary
        // nothing is added.
        while (count != 0)
            put(1, 1);  // pad with ones
    }

private:
    void flushByte()
    {
        out.push_back(static_cast<char>(current));
        // Within the scan a bare 0xFF would be read as the start of a marker.
        if (current == 0xFF)
            out.push_back('\0');  // byte stuffing
        current = 0;
        count = 0;
    }
    std::string& out;
    std::uint8_t current = 0;
    int count = 0;
};

void putWord(std::string& out, int value)
{
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

void putMarker(std::string& out, int marker)
{
    out.push_back('\xFF');
    out.push_back(static_cast<char>(marker));
}

// DC table: categories 0..11, each a 4-bit code equal to the category.
// AC table: end-of-block only, the 1-bit code 0.
void putTables(std::string& out)
{
    putMarker(out, 0xDB);  // quantisation: all ones
    putWord(out, 2 + 65);
    out.push_back('\0');
    out.append(64, '\1');

    putMarker(out, 0xC4);
    putWord(out, 2 + 17 + 12 + 17 + 1);
    out.push_back('\x00');  // class 0 (DC), table 0
    // Twelve codes, all of length 4, are numbered in order from 0000 to 1011; that is why putDc
    // can write the category itself as its code.
    for (int length = 1; length <= 16; ++length)
        out.push_back(static_cast<char>(length == 4 ? 12 : 0));
    for (int category = 0; category < 12; ++category)
        out.push_back(static_cast<char>(category));
    out.push_back('\x10');  // class 1 (AC), table 0
    for (int length = 1; length <= 16; ++length)
        out.push_back(static_cast<char>(length == 1 ? 1 : 0));
    out.push_back('\0');  // end of block
}

void putDc(BitWriter& bits, int difference)
{
    // The category is the bit length of the magnitude: 0 for 0, 3 for 5. 8-bit colours keep
    // differences within 2040 either way, so category 11 is the highest needed.
    int magnitude = std::abs(difference);
    int category = 0;
    while (magnitude > 0) {
        ++category;
        magnitude >>= 1;
    }
    bits.put(static_cast<std::uint32_t>(category), 4);
    if (category > 0) {
        // Negative values are shifted to start with a 0 bit: -5 has category 3 and is sent as -5 +
        // 8 - 1 = 2, bits 010, while +5 is sent as 101.
        const int value = difference >= 0 ? difference : difference + (1 << category) - 1;
        bits.put(static_cast<std::uint32_t>(value), category);
    }
    bits.put(0, 1);  // end of block
}
}

std::string encodeJpeg(int width, int height, const std::function<Rgb(int x, int y)>& pixel)
{
    std::string out;
    putMarker(out, 0xD8);
    putTables(out);

    putMarker(out, 0xC0);
    putWord(out, 8 + 3 * 3);
    out.push_back('\x08');
    // Height goes before width, and each has 16 bits, so both must lie in 1 to 65535.
    putWord(out, height);
    putWord(out, width);
    out.push_back('\x03');
    for (int component = 1; component <= 3; ++component) {
        out.push_back(static_cast<char>(component));
        out.push_back('\x11');
        out.push_back('\0');
    }

    putMarker(out, 0xDA);
    putWord(out, 6 + 2 * 3);
    out.push_back('\x03');
    for (int component = 1; component <= 3; ++component) {
        out.push_back(static_cast<char>(component));
        out.push_back('\0');
    }
    out.push_back('\0');
    out.push_back('\x3F');
    out.push_back('\0');

    BitWriter bits(out);
    int previous[3] = {0, 0, 0};
    for (int by = 0; by < (height + 7) / 8; ++by) {
        for (int bx = 0; bx < (width + 7) / 8; ++bx) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = by * 8; y < by * 8 + 8; ++y)
                for (int x = bx * 8; x < bx * 8 + 8; ++x) {
                    // Blocks that overhang the right or bottom edge repeat the last column or row,
                    // so pixel is asked only for points inside the picture. At width 20 the third
                    // block reads column 19 for x from 19 to 23.
                    const Rgb c = pixel(std::min(x, width - 1), std::min(y, height - 1));
                    sum[0] += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
                    sum[1] += -0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b + 128;
                    sum[2] += 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b + 128;
                    ++n;
                }
            for (int component = 0; component < 3; ++component) {
                // The DC coefficient of an 8 x 8 block is 8 times its level-shifted mean, and the
                // quantiser of 1 leaves it as it is: a mean of 230 gives (230 - 128) * 8 = 816.
                const int dc = static_cast<int>(std::lround((sum[component] / n - 128.0) * 8.0));
                putDc(bits, dc - previous[component]);
                // The decoder adds each difference to the last value of the same component, so the
                // three predictors are kept apart.
                previous[component] = dc;
            }
        }
    }
    bits.finish();
    putMarker(out, 0xD9);
    return out;
}

std::string solidJpeg(int width, int height, Rgb colour)
{
    return encodeJpeg(width, height, [colour](int, int) { return colour; });
}
