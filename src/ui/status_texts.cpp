// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status_texts.h"

wxString progressText(std::size_t loaded, std::size_t total)
{
    // TRANSLATORS: the status line while an ambience loads: how many of its
    // sounds are loaded so far, then how many it has. Write %2$zu and %1$zu
    // to name them the other way round.
    return wxString::Format(wxGetTranslation("%zu of %zu loaded..."), loaded, total);
}
