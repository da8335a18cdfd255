#include "catalogue/catalogue.h"

#include "catalogue/text_fields.h"

CatalogueLists parseCatalogue(std::string_view text)
{
    CatalogueLists lists;
    for (std::string_view line : splitLines(text)) {
        const auto fields = splitFields(line);
        if (fields.empty())
            continue;
        lists.names.emplace_back(fields[0]);
        // A name without a file would shift every later pairing.
        lists.files.emplace_back(fields.size() > 1 ? fields[1] : std::string_view{});
    }
    return lists;
}
