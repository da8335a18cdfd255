// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/shown_text.h"

#include <cstdint>
#include <cstdio>

// Makes bytes of unknown encoding fit to show. asUtf8 asks isUtf8 whether to copy them or convert
// them from Latin-1, and terminalText escapes the result. quotedForTerminal shortens before it
// escapes, so no escape is cut in two, and the limit counts the name's own bytes, not those shown.
bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t more = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
            point = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            point = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= bytes.size())
            return false;  // cut short
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms of two bytes need no test here, as the lead bytes c0 and c1 were refused
        // above.
        if ((more == 2 && point < 0x800) || (more == 3 && point < 0x10000) || point > 0x10ffff ||
            (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

std::string asUtf8(std::string_view bytes)
{
    if (isUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 4);
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += byte;
        } else {
            // Latin-1 values are the code points themselves, and those from 0x80 up take two
            // bytes: e9 becomes c3 a9.
            text += static_cast<char>(0xc0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return text;
}

namespace {

// Where to cut `bytes` to at most `longest`, off the middle of a UTF-8
// character (at most three bytes back).
std::size_t cutAt(std::string_view bytes, std::size_t longest)
{
    // bytes[cut] is the first byte left out, so `bytes` must be longer than `longest`, as
    // shortened() makes sure. While that byte continues a character the cut moves back: 61 c3 a9
    // cut at 2 ends at 1, leaving just 61.
    std::size_t cut = longest;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xc0) == 0x80; ++back)
        --cut;
    return cut;
}

void appendEscape(std::string& text, unsigned value)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", value);
    text += escape;
}

} // namespace

std::string shortened(std::string_view bytes, std::size_t longest)
{
    if (bytes.size() <= longest)
        return std::string(bytes);
    return std::string(bytes.substr(0, cutAt(bytes, longest))) + "...";
}

std::string terminalText(std::string_view bytes)
{
    const std::string text = asUtf8(bytes);
    std::string shown;
    shown.reserve(text.size() + 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            appendEscape(shown, c);
        } else if (c == '\\') {
            // Doubled, so that a backslash in the name cannot be taken for the start of an escape.
            shown += "\\\\";
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            // U+0080..U+009F, the C1 controls: a terminal may act on them too.
            appendEscape(shown, static_cast<unsigned char>(text[++i]));
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string quotedForTerminal(std::string_view bytes, std::size_t longest)
{
    // A cut inside a character would make the rest invalid UTF-8, and terminalText would then read
    // the whole name as Latin-1.
    return "'" + terminalText(shortened(bytes, longest)) + "'";
}
