// The catalogue list parser on arbitrary bytes: it must not fail, and what it
// gives back must hold together.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/catalogue.h"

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

    // One file per name, and never more names than lines of text.
    if (lists.names.size() != lists.files.size())
        std::abort();
    std::size_t lineEnds = 0;
    for (char c : text)
        lineEnds += (c == '\n' || c == '\r') ? 1 : 0;
    if (lists.names.size() > lineEnds + 1)
        std::abort();
    std::size_t fieldBytes = 0;
    for (std::size_t i = 0; i < lists.names.size(); ++i) {
        // A field never holds a separator, and is bytes of the text.
        if (!isField(lists.names[i]) || !isField(lists.files[i]))
            std::abort();
        fieldBytes += lists.names[i].size() + lists.files[i].size();
    }
    if (fieldBytes > text.size())
        std::abort();
    return 0;
}
