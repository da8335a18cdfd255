// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real application object and window, then measures one thing and
// prints it as "key value" lines on standard output. Runs in the folder of an
// installation (data/, images/), on a display, like the player itself.
//
//   quenvale_bench_driver load INDEX            time and peak memory of choosing ambience INDEX
//   quenvale_bench_driver play INDEX SECONDS [streamed|whole]
//                                               CPU while INDEX plays, every voice audible and looping;
//                                               every sound streamed from its file, or every one held whole
//   quenvale_bench_driver stopped SECONDS       CPU with the window open and nothing chosen
//   quenvale_bench_driver tick INDEX TICKS      TICKS scheduler ticks, every voice ramping, both drifts due
#include <AL/al.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>


#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/sorellan_app.h"
#include "catalogue/ambience.h"
#include "ui/sorellan_window.h"

#include "process_cpu.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A "VmXXX:  1234 kB" field of /proc/self/status, in kB.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// Starts the peak (VmHWM) again from the current resident size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Calls `then` once, `ms` milliseconds from now, from the event loop.
void after(int ms, std::function<void()> then)
{
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, then](wxTimerEvent&) {
        then();
        // Not inside its own handler: deleted once the handler has returned.
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(ms);
}

class BenchApp : public SorellanApp {
public:
    bool OnInit() override
    {
        if (argc < 2)
            return usage();
        mode = argv[1].ToStdString();
        auto arg = [this](int i) { return i < argc ? std::atoi(argv[i].ToStdString().c_str()) : -1; };
        if (mode == "load" && argc == 3) {
            index = arg(2);
        } else if (mode == "play" && (argc == 4 || argc == 5)) {
            index = arg(2);
            length = arg(3);
            holding = argc == 5 ? argv[4].ToStdString() : "";
            if (!holding.empty() && holding != "streamed" && holding != "whole")
                return usage();
        } else if (mode == "stopped" && argc == 3) {
            length = arg(2);
        } else if (mode == "tick" && argc == 4) {
            index = arg(2);
            length = arg(3);
        } else {
            return usage();
        }
        if (!SorellanApp::OnInit())
            return false;
        window = wxDynamicCast(wxWindow::FindWindowById(ID_MAIN_WINDOW), SorellanWindow);
        if (!window) {
            std::fprintf(stderr, "no main window\n");
            return false;
        }
        waitUntilShown();
        return true;
    }

    int OnExit() override
    {
        std::fflush(stdout);
        return SorellanApp::OnExit();
    }

private:
    bool usage()
    {
        std::fprintf(stderr, "usage: quenvale_bench_driver load INDEX | play INDEX SECONDS [streamed|whole] | "
                             "stopped SECONDS | tick INDEX TICKS\n");
        return false;
    }

    void waitUntilShown()
    {
        if (!window->IsShownOnScreen()) {
            after(10, [this] { waitUntilShown(); });
            return;
        }
        // Let the first paint and the start-up work settle.
        after(500, [this] { run(); });
    }

    void finish()
    {
        window->Close(true);
        ExitMainLoop();
    }

    // Chooses ambience `index` through the chooser's own event, as a click does.
    double choose()
    {
        auto* chooser = wxDynamicCast(window->FindWindow(ID_AMBIENCE_CHOOSER), wxChoice);
        chooser->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, ID_AMBIENCE_CHOOSER);
        event.SetEventObject(chooser);
        event.SetInt(index);
        const auto start = Clock::now();
        chooser->GetEventHandler()->ProcessEvent(event);
        const double took = seconds(Clock::now() - start);
        const wxString status = window->statusLine->GetValue();
        if (status != "Finished Loading Audio Data...")
            std::fprintf(stderr, "unexpected status after loading: %s\n", static_cast<const char*>(status.utf8_str()));
        return took;
    }

    void run()
    {
        if (mode == "load") {
            const long before = statusKb("VmRSS");
            resetPeak();
            const double took = choose();
            const long peak = statusKb("VmHWM");
            std::printf("load_seconds %.6f\nrss_before_kb %ld\npeak_kb %ld\nadded_kb %ld\nsounds %zu\n",
                        took, before, peak, peak - before, window->engine.soundEntries.size());
            finish();
        } else if (mode == "play") {
            if (holding == "streamed")
                window->engine.streamThresholdBytes = 0;
            else if (holding == "whole")
                window->engine.streamThresholdBytes = UINT64_MAX;
            choose();
            // Every voice audible at full gain and looping, the ramps off, so
            // the mix is the same as the floor program's. A streamed voice
            // loops through its stream, which the description says it does.
            for (std::size_t i = 0; i < window->engine.sources.size(); ++i) {
                if (i < window->engine.gainRamps.size())
                    window->engine.gainRamps[i].rampActive = false;
                window->setVoiceGain(static_cast<int>(i), 1.0f);
                if (window->engine.voiceStreams().holds(window->engine.sources[i]))
                    continue;
                alSourcei(window->engine.sources[i], AL_LOOPING, AL_TRUE);
                alSourcePlay(window->engine.sources[i]);
            }
            after(1000, [this] { measureCpu(); });
        } else if (mode == "stopped") {
            after(500, [this] { measureCpu(); });
        } else {
            choose();
            ticks();
            finish();
        }
    }

    void measureCpu()
    {
        const double cpu = cpuSeconds();
        const auto wall = Clock::now();
        after(length * 1000, [this, cpu, wall] {
            std::printf("cpu_seconds %.6f\nwall_seconds %.6f\nvoices %zu\n", cpuSeconds() - cpu,
                        seconds(Clock::now() - wall), window->engine.sources.size());
            finish();
        });
    }

    // The ticks run by hand, the window's timer stopped: every one finds both
    // drifts due, and the drifts restart the ramps of every voice.
    void ticks()
    {
        window->tickTimer->Stop();
        window->engine.intensityAuto = true;
        window->engine.activityAuto = true;
        wxTimerEvent event(*window->tickTimer);
        for (int i = 0; i < length; ++i) {
            window->engine.intensityDriftInterval = 0;
            window->engine.activityDriftInterval = 0;
            window->onTick(event);
        }
        std::size_t ramping = 0;
        for (const GainRamp& ramp : window->engine.gainRamps)
            ramping += ramp.rampActive ? 1 : 0;
        std::printf("ticks %d\nvoices %zu\nramping %zu\n", length, window->engine.sources.size(), ramping);
    }

    std::string mode;
    std::string holding;  // "streamed", "whole", or empty: as the player decides
    int index = 0;
    int length = 0;
    SorellanWindow* window = nullptr;
};

} // namespace

wxIMPLEMENT_APP(BenchApp);
