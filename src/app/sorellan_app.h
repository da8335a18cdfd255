// The application object: records where the program is installed, registers
// the picture decoders and opens the one main window with its media controls.
#pragma once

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

// Sends the library's log (failed opens and the like) to standard error, one
// line a message, instead of message boxes.
void logToStandardError();
