// SPDX-License-Identifier: GPL-3.0-or-later
// The window's catalogue members: reading the catalogue list into the
// chooser's lists, and an ambience's description file into the engine's
// entries and the window's picture.
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/translation.h>

#include "catalogue/ambience.h"
#include "catalogue/catalogue.h"
#include "catalogue/file_bytes.h"
#include "ui/sorellan_window.h"
#include "ui/pictures.h"
#include "ui/text_bytes.h"

namespace {
// Reads a text file of the player; a failure goes to the library's error log
// with the path, and nothing else is reported.
std::optional<std::string> readTextFile(const std::string& path)
{
    FileReadResult result = readFileBytes(path, textFileLimit);
    if (!result.bytes) {
        if (result.error > 0)
            wxLogError(_("can't open file '%s' (error %d: %s)"), pathToText(path), result.error,
                       fileReadProblem(result.error, textFileLimit));
        else
            wxLogError(_("can't read file '%s': %s"), pathToText(path),
                       fileReadProblem(result.error, textFileLimit));
    }
    return std::move(result.bytes);
}
}

void SorellanWindow::loadCatalogue()
{
    const std::optional<std::string> text = readTextFile(catalogueListPath);
    if (!text)
        return;
    CatalogueLists lists = parseCatalogue(*text);
    for (const RefusedName& refused : lists.refused)
        wxLogError(_("%s:%lu: a display name of %lu bytes, longer than %lu: the ambience is left out"),
                   catalogueListPath, static_cast<unsigned long>(refused.line),
                   static_cast<unsigned long>(refused.bytes), static_cast<unsigned long>(longestDisplayName));
    if (lists.beyondMost > 0)
        wxLogError(_("%s:%lu: more than %lu ambiences: the %lu from here on are left out"), catalogueListPath,
                   static_cast<unsigned long>(lists.firstBeyondLine), static_cast<unsigned long>(mostAmbiences),
                   static_cast<unsigned long>(lists.beyondMost));
    ambienceNames.Clear();
    for (const std::string& name : lists.names)
        ambienceNames.Add(bytesToText(name));
    ambienceFiles = std::move(lists.files);
}

bool SorellanWindow::loadAmbienceFile(std::string name)
{
    const std::optional<std::string> text = readTextFile(std::string(ambienceFolder) + name);
    if (!text)
        return false;
    AmbienceDescription description = parseDescription(*text);
    const std::optional<std::string> picturePath = std::move(description.picturePath);
    engine.setAmbience(std::move(description));
    ambiencePictureName = picturePath;
    if (picturePath) {
        // Every picture line replaces the picture, so only the last one shows.
        pictureName = *picturePath;
        currentPicture = loadJpegBitmap(pictureName);
        pictureBitmap->SetBitmap(displayableBitmap(scaledBitmap(currentPicture, scale)));
    }
    return true;
}
