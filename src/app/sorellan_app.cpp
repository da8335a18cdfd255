#include "app/sorellan_app.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "ui/sorellan_window.h"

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
    wxFileConfig config("Quenvale", "Parvicel", wxEmptyString, wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    // The result is not looked at: a failed write must not stop the start.
    config.Write("General/InstallDir", executableDir());
}

void logToStandardError()
{
    wxLog::DisableTimestamp();
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

SorellanApp::SorellanApp()
{
    logToStandardError();
    recordInstallDir();
}

bool SorellanApp::OnInit()
{
    // The log target again: the library's GUI initialisation may install its own.
    logToStandardError();
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    auto* window = new SorellanWindow(nullptr, ID_MAIN_WINDOW, wxGetTranslation("Quenvale 1.01"),
                                      wxDefaultPosition, wxSize(402, 302), sorellanWindowStyle);
    window->Show(true);
    window->startMediaControls();
    return true;
}

int SorellanApp::OnExit()
{
    return wxApp::OnExit();
}
