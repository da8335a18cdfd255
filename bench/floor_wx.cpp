// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a wxWidgets window: a 402 x 302 frame and nothing else.
//
//   quenvale_bench_floor_wx map              shows the frame and runs until killed
//   quenvale_bench_floor_wx timer SECONDS    adds a 100 ms timer and reports the CPU used over SECONDS
#include <chrono>
#include <cstdio>
#include <string>


#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "process_cpu.h"

namespace {

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        const std::string mode = argc > 1 ? argv[1].ToStdString() : "";
        frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(402, 302), 0);
        frame->Show(true);
        if (mode == "map")
            return true;
        if (mode != "timer" || argc != 3) {
            std::fprintf(stderr, "usage: quenvale_bench_floor_wx map | timer SECONDS\n");
            return false;
        }
        length = std::stoi(argv[2].ToStdString());
        tick.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++ticks; }, tick.GetId());
        tick.Start(100, wxTIMER_CONTINUOUS);
        // Settle like the player's measurement does, then measure.
        settle.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { measure(); }, settle.GetId());
        settle.StartOnce(1000);
        return true;
    }

private:
    void measure()
    {
        if (!measuring) {
            measuring = true;
            cpu = cpuSeconds();
            wall = std::chrono::steady_clock::now();
            settle.StartOnce(length * 1000);
            return;
        }
        std::printf("cpu_seconds %.6f\nwall_seconds %.6f\nticks %ld\n", cpuSeconds() - cpu,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), ticks);
        std::fflush(stdout);
        tick.Stop();
        frame->Close(true);
        ExitMainLoop();
    }

    wxFrame* frame = nullptr;
    wxTimer tick;
    wxTimer settle;
    int length = 0;
    long ticks = 0;
    bool measuring = false;
    double cpu = 0.0;
    std::chrono::steady_clock::time_point wall;
};

} // namespace

wxIMPLEMENT_APP(FloorApp);
