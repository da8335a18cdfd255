// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list parser on arbitrary bytes: it must not fail, what it
// gives back must hold together, and it must agree with the plainest reading
// of the rules: every line split into every one of its fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "plain_reading.h"

namespace {
bool isFieldByte(char c)
{
    return c != ':' && c != '\n' && c != '\r';
}
bool isField(std::string_view field)
{
    for (char c : field)
        if (!isFieldByte(c))
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CatalogueLists lists = parseCatalogue(text);

    // One file and one line per name, and never more names than lines of text.
    if (lists.names.size() != lists.files.size() || lists.names.size() != lists.lines.size())
        std::abort();
    std::size_t lineEnds = 0;
    for (char c : text)
        lineEnds += (c == '\n' || c == '\r') ? 1 : 0;
    if (lists.names.size() + lists.refused.size() > lineEnds + 1)
        std::abort();
    std::size_t fieldBytes = 0;
    for (std::size_t i = 0; i < lists.names.size(); ++i) {
        // A field never holds a separator, and is bytes of the text.
        if (!isField(lists.names[i]) || !isField(lists.files[i]))
            std::abort();
        if (lists.names[i].size() > longestDisplayName)
            std::abort();
        fieldBytes += lists.names[i].size() + lists.files[i].size();
    }
    if (fieldBytes > text.size())
        std::abort();

    // The same as the plainest reading, a byte-order mark at the start aside.
    const std::vector<std::string_view> lines = plainLines(withoutPlainMark(text));
    std::size_t kept = 0;
    std::size_t refused = 0;
    std::size_t beyond = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string_view> fields = plainFields(lines[n]);
        if (fields.empty())
            continue;
        if (fields[0].size() > longestDisplayName) {
            if (refused >= lists.refused.size() || lists.refused[refused].line != n + 1 ||
                lists.refused[refused].bytes != fields[0].size())
                std::abort();
            ++refused;
            continue;
        }
        if (kept == mostAmbiences) {
            if (beyond++ == 0 && lists.firstBeyondLine != n + 1)
                std::abort();
            continue;
        }
        if (kept >= lists.names.size() || lists.names[kept] != fields[0] || lists.lines[kept] != n + 1 ||
            lists.files[kept] != (fields.size() > 1 ? fields[1] : std::string_view{}))
            std::abort();
        ++kept;
    }
    if (kept != lists.names.size() || refused != lists.refused.size() || beyond != lists.beyondMost)
        std::abort();
    return 0;
}
