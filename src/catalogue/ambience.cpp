// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ambience.h"

#include "catalogue/text_fields.h"

// Turns a description's text into the ambience model in one pass over its lines. parseDescription
// sorts each line with classifyLine, then skips it, takes the picture path from it or appends the
// entry parseSoundLine makes of it. The one-shot indices are gathered in the same pass, so they
// follow the order of the entries.
LineKind classifyLine(std::string_view line)
{
    if (line.substr(0, 2) == "//")
        return LineKind::Comment;
    if (line.size() >= pictureKeyword.size() &&
        equalsIgnoringCase(line.substr(0, pictureKeyword.size()), pictureKeyword))
        return LineKind::Picture;
    return LineKind::Sound;
}

SoundEntry parseSoundLine(std::string_view line)
{
    SoundEntry entry;
    const LineFields fields = splitFields(line, soundColumns);
    // Runs only over the fields present, so a missing column keeps its default from SoundEntry:
    // "a.wav:true:1" follows the intensity in group 1 and is neither one-shot nor looping.
    for (std::size_t column = 1; column <= fields.first.size(); ++column) {
        const std::string_view field = fields.first[column - 1];
        switch (column) {
        case 1:
            entry.fileName = std::string(field);
            break;
        case 2:
            entry.followsIntensity = equalsIgnoringCase(field, "true");
            break;
        case 3:
            // Compared as text, not as a number: "01", " 1" and an empty field all give group 2.
            entry.mixGroup = field == "0" ? 0 : field == "1" ? 1 : 2;
            break;
        case 4:
            entry.oneShot = equalsIgnoringCase(field, "true");
            break;
        default:
            entry.looping = equalsIgnoringCase(field, "true");
            break;
        }
    }
    return entry;
}

AmbienceDescription parseDescription(std::string_view text)
{
    AmbienceDescription description;
    LineReader lines(withoutByteOrderMark(text));
    for (std::string_view line; lines.next(line);) {
        switch (classifyLine(line)) {
        case LineKind::Comment:
            break;
        case LineKind::Picture:
            description.picturePath = std::string(line.substr(pictureKeyword.size()));
            break;
        case LineKind::Sound:
            description.entries.push_back(parseSoundLine(line));
            // The index counts entries, not lines: after a comment line and one sound line, a
            // one-shot gets index 1.
            if (description.entries.back().oneShot)
                description.oneShotIndices.push_back(
                    static_cast<std::uint32_t>(description.entries.size() - 1));
            break;
        }
    }
    return description;
}
