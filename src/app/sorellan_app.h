// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: records where the program is installed, sets up
// the translations, registers the picture decoders and opens the one main
// window with its media controls.
#pragma once

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/string.h>

class SorellanApp : public wxApp {
public:
    SorellanApp();
    bool OnInit() override;
    int OnExit() override;

private:
    wxDECLARE_ABSTRACT_CLASS(SorellanApp);
    wxDECLARE_EVENT_TABLE();
};

// Writes the directory that holds the running executable under
// "General/InstallDir" in the per-user configuration file. Nothing reads it back.
void recordInstallDir();

// The directory of the running executable, without a trailing separator.
wxString executableDir();

// Takes the C library's locale from the environment for the toolkit's own
// texts, keeping numbers in the C format. Never shows a message.
void useUserLocale();

// The languages the environment asks for, most wanted first, without codeset
// or modifier: every entry of LANGUAGE (a colon-separated list), then the
// language of LC_ALL, LC_MESSAGES or LANG, the first of them that is set.
// The C locale asks for none. Unlike gettext, LANGUAGE counts even when the
// locale is C: a player in a bare session can still be asked for German.
std::vector<std::string> requestedLanguages();

// The catalogue to use: the first requested language that has one, exactly
// ("pt_BR") or without its country ("de" for "de_AT"); none, meaning the
// English texts, when English comes first or nothing matches.
std::string chooseCatalogue(const std::vector<std::string>& requested, const std::vector<std::string>& available);

// Makes the library's translation lookup use the player's catalogue in the
// language the environment asks for, found in <executableDir>/locale (the
// build tree) or in the system's locale folder relative to the installed
// executable. The texts stay English when there is none.
void installTranslations(const wxString& executableDir);

// Sends the library's log (failed opens and the like) to standard error, one
// line a message, instead of message boxes.
void logToStandardError();
