// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sorellan_app.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <sstream>

#include <wx/event.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "ui/remembered_settings.h"
#include "ui/sorellan_window.h"
#include "ui/text_bytes.h"

wxIMPLEMENT_ABSTRACT_CLASS(SorellanApp, wxApp);

wxBEGIN_EVENT_TABLE(SorellanApp, wxApp)
wxEND_EVENT_TABLE()

wxString executableDir()
{
    // The executable's own path: on Linux the standard data directory is a
    // share/ folder, not the folder the program runs from.
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

void recordInstallDir()
{
    // The result is not looked at: a failed write must not stop the start.
    if (const std::unique_ptr<wxFileConfig> config = openPlayerConfiguration())
        config->Write("General/InstallDir", executableDir());
}

void logToStandardError()
{
    wxLog::DisableTimestamp();
    delete wxLog::SetActiveTarget(new TerminalLog);
}

void useUserLocale()
{
    // The user's locale for the toolkit's own texts (the status line's menu).
    // A locale the system has not generated leaves the C locale, silently.
    wxUILocale::UseDefault();
    // Numbers keep the C format: libraries under the player (OpenAL Soft's
    // configuration) read theirs with the C library.
    std::setlocale(LC_NUMERIC, "C");
}

std::vector<std::string> requestedLanguages()
{
    std::vector<std::string> requested;
    auto add = [&requested](const std::string& name) {
        // "de_DE.UTF-8@euro" asks for de_DE; the C locale asks for no language.
        const std::string language = name.substr(0, name.find_first_of(".@"));
        if (!language.empty() && language != "C" && language != "POSIX")
            requested.push_back(language);
    };
    if (const char* list = std::getenv("LANGUAGE")) {
        std::istringstream entries(list);
        for (std::string entry; std::getline(entries, entry, ':');)
            add(entry);
    }
    // LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            add(value);
            break;
        }
    }
    return requested;
}

namespace {
// "de" for "de_AT".
std::string languageWithoutCountry(const std::string& language)
{
    return language.substr(0, language.find('_'));
}
} // namespace

std::string chooseCatalogue(const std::vector<std::string>& requested, const std::vector<std::string>& available)
{
    for (const std::string& language : requested) {
        const std::string base = languageWithoutCountry(language);
        if (base == "en")
            return {};
        for (const std::string& candidate : {language, base})
            if (std::find(available.begin(), available.end(), candidate) != available.end())
                return candidate;
    }
    return {};
}

void installTranslations(const wxString& executableDir)
{
    // The build tree keeps the compiled catalogues next to the player; an
    // installed player finds them in the system's locale folder.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(executableDir + "/locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(executableDir + "/" QUENVALE_LOCALE_FROM_EXECUTABLE);
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);

    // English first, or no language asked for: the texts are the English
    // ones, and the start need not search the disk for catalogues.
    const std::vector<std::string> requested = requestedLanguages();
    if (requested.empty() || languageWithoutCountry(requested.front()) == "en") {
        translations->SetLanguage("en");
        return;
    }

    // The library left to itself would put the language of LC_ALL or LANG
    // before the list in LANGUAGE; the choice is made here instead.
    std::vector<std::string> available;
    for (const wxString& language : translations->GetAvailableTranslations("quenvale"))
        available.push_back(language.utf8_string());
    const std::string language = chooseCatalogue(requested, available);
    translations->SetLanguage(language.empty() ? wxString("en") : wxString::FromUTF8(language));
    // The library's own texts (its log's prefixes) come from its catalogue
    // when the system has one.
    translations->AddStdCatalog();
    translations->AddCatalog("quenvale");
}

SorellanApp::SorellanApp()
{
    // The library names the window's class (WM_CLASS) after this, else after
    // the file the program was started as; the desktop entry matches "Quenvale".
    SetAppDisplayName("Quenvale");
    logToStandardError();
    recordInstallDir();
}

bool SorellanApp::OnInit()
{
    // The log target again: the library's GUI initialisation may install its own.
    logToStandardError();
    useUserLocale();
    installTranslations(executableDir());
    // Every picture is read as JPEG; the window's icons are PNG.
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    // No window of the player handles idle or update-UI events: the library
    // need not offer them to every control after every timer tick, which
    // is most of what an open, stopped player costs.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);

    // TRANSLATORS: the window's title, the player's name and version; the
    // desktop shows it in its window lists.
    auto* window = new SorellanWindow(nullptr, ID_MAIN_WINDOW, wxGetTranslation("Quenvale 1.01"),
                                      wxDefaultPosition, wxSize(402, 302), sorellanWindowStyle);
    window->Show(true);
    // The desktop's media keys can wait until the window is on the screen.
    window->CallAfter(&SorellanWindow::startMediaControls);
    return true;
}

int SorellanApp::OnExit()
{
    return wxApp::OnExit();
}
