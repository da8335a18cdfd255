// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: settles how the toolkit meets the desktop, then hands the
// start-up arguments unchanged to the library, which creates the application
// object and runs it; and ends the program without the audio library's
// teardown when that cannot run.
#include <cstdio>
#include <cstdlib>

#include <gdk/gdk.h>
#include <glib.h>

#include "app/sorellan_app.h"
#include "audio/audio_device.h"

wxIMPLEMENT_APP_NO_MAIN(SorellanApp);

int main(int argc, char** argv)
{
    // One program name however the executable is started (a link, another
    // file name): the window's class, "Quenvale", is what the desktop entry's
    // StartupWMClass names.
    g_set_prgname("quenvale");
    // X11 first (XWayland on a Wayland desktop), any other backend when
    // there is no X server, and a GDK_BACKEND the person set still decides.
    // A Wayland compositor places windows itself, X11 ones too where it
    // chooses (weston does); the strip drag then asks it to move the window
    // (ui/compositor_move.h).
    gdk_set_allowed_backends("x11,*");
    const int status = wxEntry(argc, argv);
    // A closing of the audio output that a frozen sound server has not
    // answered still runs on a thread of its own: OpenAL Soft's teardown at
    // exit would free what it uses. Everything of the player's own is done.
    if (AudioDevice::threadsStillWaiting()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
