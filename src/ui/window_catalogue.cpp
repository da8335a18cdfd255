// The window's catalogue members: reading the catalogue list into the
// chooser's lists, and an ambience's description file into the engine's
// entries and the window's picture.
#include <cstring>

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
    FileReadResult result = readFileBytes(path);
    if (!result.bytes)
        wxLogError(_("can't open file '%s' (error %d: %s)"), bytesToText(path), result.error,
                   fileErrorText(result.error).c_str());
    return std::move(result.bytes);
}
}

void SorellanWindow::loadCatalogue()
{
    const std::optional<std::string> text = readTextFile(catalogueListPath);
    if (!text)
        return;
    CatalogueLists lists = parseCatalogue(*text);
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
