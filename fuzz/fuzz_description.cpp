// The ambience description parser on arbitrary bytes: it must not fail, and
// the entries, the one-shot indices and the picture must agree.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/ambience.h"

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
    return 0;
}
