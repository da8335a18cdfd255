// SPDX-License-Identifier: GPL-3.0-or-later
// Plays every demo ambience in the real window for a moment, with the mix at
// full intensity and busy activity, and listens to the rendered output: each
// ambience is heard all the way through, and nothing clips.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <wx/choice.h>
#include <wx/slider.h>

#include "support/wave_recording.h"
#include "support/window_fixture.h"

namespace {
using namespace std::chrono_literals;

class DemoListening : public WindowTest {
protected:
    // Lets real time pass with the event loop running.
    void playFor(std::chrono::milliseconds span)
    {
        const auto until = std::chrono::steady_clock::now() + span;
        waitFor([&] { return std::chrono::steady_clock::now() >= until; }, span + 1s);
    }
};

// Stretches of sound between silences of at least `gap` frames; each a pair
// of the first frame and the frame count.
std::vector<std::pair<long, long>> soundingStretches(const std::vector<double>& power, long gap)
{
    std::vector<std::pair<long, long>> stretches;
    long start = -1, quiet = 0;
    for (long f = 0; f < static_cast<long>(power.size()); ++f) {
        if (power[f] > 1e-10) {
            if (start < 0)
                start = f;
            quiet = 0;
        } else if (start >= 0 && ++quiet >= gap) {
            stretches.emplace_back(start, f - quiet + 1 - start);
            start = -1;
        }
    }
    if (start >= 0)
        stretches.emplace_back(start, static_cast<long>(power.size()) - quiet - start);
    return stretches;
}

TEST_F(DemoListening, EveryAmbienceIsHeard)
{
    const char* demo = std::getenv("QUENVALE_DEMO_DIR");
    ASSERT_NE(demo, nullptr);
    const std::string wavePath = configuredWaveFile();
    ASSERT_FALSE(wavePath.empty()) << "ALSOFT_CONF must name a configuration with a [wave] file";
    workingDir.reset();
    workingDir = std::make_unique<ScopedWorkingDir>(demo);

    openWindow();
    const unsigned count = chooser()->GetCount();
    ASSERT_GE(count, 8u);
    for (unsigned i = 0; i < count; ++i) {
        choose(static_cast<int>(i));
        // Every continuous layer at a gain: intensity full, activity where
        // the busy layers sound; the calm layers ramp in with a drift-free
        // move to the other side, then back.
        moveSlider(window->intensitySlider, 100);
        moveSlider(window->activitySlider, 0);
        playFor(600ms);
        moveSlider(window->activitySlider, 100);
        playFor(600ms);
        wxCommandEvent stop(wxEVT_BUTTON, ID_STOP_BUTTON);
        window->GetEventHandler()->ProcessEvent(stop);
        playFor(500ms);
    }
    closeWindow();

    const Recording heard = readRecording(wavePath);
    ASSERT_TRUE(heard.headerFinished);
    ASSERT_GT(heard.rate, 0u);
    const long gap = heard.rate / 4;  // the stops between ambiences
    const auto stretches = soundingStretches(heard.power, gap);
    ASSERT_EQ(stretches.size(), count) << "one sounding stretch per ambience";
    for (unsigned i = 0; i < count; ++i) {
        const auto [first, frames] = stretches[i];
        EXPECT_GT(frames, static_cast<long>(heard.rate)) << "ambience " << i << " cut short";
        // No silent moment inside: every 100 ms window has sound.
        const long window100 = heard.rate / 10;
        double quietest = 1.0, total = 0.0;
        for (long w = first; w + window100 <= first + frames; w += window100) {
            double sum = 0.0;
            for (long f = w; f < w + window100; ++f)
                sum += heard.power[f];
            quietest = std::min(quietest, std::sqrt(sum / window100));
            total += sum;
        }
        const double rms = std::sqrt(total / frames);
        std::printf("ambience %u: %.2f s, RMS %.4f, quietest 100 ms %.4f\n", i,
                    static_cast<double>(frames) / heard.rate, rms, quietest);
        // Heard, at -40 dBFS or more: a second and a bit of fading in is no
        // measure of loudness (the mix tests measure that over ten minutes),
        // and a wind between gusts comes near -34 dBFS.
        EXPECT_GT(rms, 0.01) << "ambience " << i;
        EXPECT_GT(quietest, 0.005) << "ambience " << i;
    }
    std::printf("peak %.3f\n", heard.peak);
    EXPECT_LT(heard.peak, 1.0) << "the mix clips";
}
}
