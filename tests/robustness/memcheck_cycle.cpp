// SPDX-License-Identifier: GPL-3.0-or-later
// One short life of the player for memcheck: open the window on an
// installation written here, choose an ambience, play, stop, close. Run by
// memcheck.sh under valgrind, which then looks for leaks and errors in the
// player's own code.
#include <cstdio>
#include <filesystem>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "catalogue/ambience.h"
#include "support/jpeg_fixture.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"
#include "ui/sorellan_window.h"

namespace {
class CycleApp : public wxApp {
public:
    // The window is made in main, inside the active loop, so nothing is set up here.
    bool OnInit() override { return true; }
};

// No main loop runs in this program, so queued events and deferred deletions wait for this call.
// Several rounds are made because handling one event can queue another.
void pump()
{
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Stands in for a user's action: the handlers run before this returns, and `value` carries the
// selection for a choice event.
void send(SorellanWindow* window, wxEventType type, int id, int value = 0)
{
    wxCommandEvent event(type, id);
    event.SetInt(value);
    if (wxWindow* control = window->FindWindow(id))
        event.SetEventObject(control);
    window->GetEventHandler()->ProcessEvent(event);
}

// Paths in the lists are relative, so the program has to run from this folder. missing.wav is
// listed but not written, which puts a failed load under memcheck too.
void writeInstallation(const TempDir& install)
{
    install.write("images/ocean_image.jpg", solidJpeg(402, 302, {20, 60, 90}));
    install.write("images/stopbutton.jpg", solidJpeg(32, 32, {200, 40, 40}));
    install.write("images/playbutton.jpg", solidJpeg(32, 32, {40, 200, 40}));
    install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
    install.write("images/calm.jpg", solidJpeg(200, 106, {10, 20, 30}));
    install.write("sounds/rain.ogg", fixture::oggVorbisTones(2, 22050, 4000));
    install.write("sounds/drop.wav", fixture::wavPcm16Ramps(1, 22050, 2000));
    install.write("data/descriptor.lst", "Calm:calm.txt\nOther:other.txt\n");
    install.write("data/calm.txt", "image=images/calm.jpg\nsounds/rain.ogg:true:0:false:true\n"
                                   "sounds/drop.wav:false:1:true:false\nsounds/missing.wav:false:2:false:true\n");
    install.write("data/other.txt", "sounds/drop.wav:false:0:false:true\n");
}
}

int main(int argc, char** argv)
{
    TempDir install;
    writeInstallation(install);
    std::filesystem::current_path(install.path());
    // The drifts move the knobs, which the window remembers: in the test's
    // own folder, not in the home of whoever runs it.
    ScopedHome home(install.path());

    // The instance has to be set before wxEntryStart, which initialises it; wxEntryCleanup deletes
    // it.
    wxApp::SetInstance(new CycleApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets: is there a display?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxLog::DisableTimestamp();
    // SetActiveTarget hands back the previous target, which the caller then owns; without the
    // delete it would show up as a leak.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxJPEGHandler);
    {
        // The loop and its activator live in this block so that both are gone before the library
        // is shut down.
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);

        auto* window = new SorellanWindow(nullptr, ID_MAIN_WINDOW, "Quenvale 1.01", wxDefaultPosition,
                                          wxSize(402, 302), 0);
        window->Show(true);
        pump();
        // Going to the second ambience and back makes a load replace another one in both
        // directions.
        for (int choice : {0, 1, 0}) {
            // SetSelection sends no event of its own, so the choice event follows by hand.
            wxDynamicCast(window->FindWindow(ID_AMBIENCE_CHOOSER), wxChoice)->SetSelection(choice);
            send(window, wxEVT_CHOICE, ID_AMBIENCE_CHOOSER, choice);
            window->engine.setIntensityAuto(true);
            window->engine.setActivityAuto(true);
            // Past the first drift's wait, so both drifts run.
            for (int i = 0; i < 110; ++i) {
                // Calling the handler directly gives 110 ticks without waiting for the real timer.
                wxTimerEvent tick(*window->tickTimer);
                window->onTick(tick);
            }
            send(window, wxEVT_BUTTON, ID_STOP_BUTTON);
            send(window, wxEVT_BUTTON, ID_PLAY_BUTTON);
            pump();
        }
        send(window, wxEVT_BUTTON, ID_STOP_BUTTON);
        // A forced close cannot be vetoed, but a top-level window is deleted later, from idle
        // processing. The pump has to follow while the loop is still active.
        window->Close(true);
        pump();
        if (wxTopLevelWindows.GetCount() != 0) {
            std::fprintf(stderr, "the window did not close\n");
            return 1;
        }
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    // Steps out of the installation folder before `install` is destroyed at the end of main.
    std::filesystem::current_path("/");
    std::printf("cycle done\n");
    return 0;
}
