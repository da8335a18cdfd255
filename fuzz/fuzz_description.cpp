// SPDX-License-Identifier: GPL-3.0-or-later
// The ambience description parser on arbitrary bytes: it must not fail, the
// entries, the one-shot indices and the picture must agree, and every sound
// line must read as the plainest reading of the rules reads it: split into
// every one of its fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "catalogue/ambience.h"
#include "plain_reading.h"

namespace {
bool isTrue(std::string_view field)
{
    return field.size() == 4 && (field[0] | 0x20) == 't' && (field[1] | 0x20) == 'r' && (field[2] | 0x20) == 'u' &&
           (field[3] | 0x20) == 'e';
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AmbienceDescription description = parseDescription(text);

    std::size_t lineEnds = 0;
    for (char c : text)
        lineEnds += (c == '\n' || c == '\r') ? 1 : 0;
    if (description.entries.size() > lineEnds + 1)
        std::abort();

    // The one-shot indices are exactly the one-shot entries, ascending.
    std::size_t next = 0;
    for (std::size_t i = 0; i < description.entries.size(); ++i) {
        const SoundEntry& entry = description.entries[i];
        if (entry.mixGroup < 0 || entry.mixGroup > 2)
            std::abort();
        if (entry.fileName.find_first_of(":\r\n") != std::string::npos)
            std::abort();
        if (entry.oneShot) {
            if (next >= description.oneShotIndices.size() || description.oneShotIndices[next] != i)
                std::abort();
            ++next;
        }
    }
    if (next != description.oneShotIndices.size())
        std::abort();

    if (description.picturePath &&
        description.picturePath->find_first_of("\r\n") != std::string::npos)
        std::abort();

    // Every sound line, in order, gives the entry its plain fields say.
    std::size_t entry = 0;
    for (std::string_view line : plainLines(withoutPlainMark(text))) {
        if (classifyLine(line) != LineKind::Sound)
            continue;
        if (entry >= description.entries.size())
            std::abort();
        const SoundEntry& got = description.entries[entry++];
        const std::vector<std::string_view> fields = plainFields(line);
        auto field = [&](std::size_t column) { return column <= fields.size() ? fields[column - 1] : std::string_view{}; };
        const std::string_view group = field(3);
        if (got.fileName != field(1) || got.followsIntensity != isTrue(field(2)) ||
            got.mixGroup != (group == "0" ? 0 : group == "1" ? 1 : 2) || got.oneShot != isTrue(field(4)) ||
            got.looping != isTrue(field(5)))
            std::abort();
    }
    if (entry != description.entries.size())
        std::abort();
    return 0;
}
