// SPDX-License-Identifier: GPL-3.0-or-later
// A window whose real output OpenAL Soft's wave writer renders into a file
// (see listening.cmake), with one ambience of a steady tone, and what was
// heard, read back from the file as steady stretches.
#pragma once

#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/wave_recording.h"
#include "ui/ambience_fixture.h"

constexpr std::uint32_t toneRate = 44100;
constexpr double toneHz = 441.0;  // a period of exactly 100 frames
constexpr double toneAmplitude = 0.5;

// The output as steady stretches: silence before the ambience was chosen,
// then runs of sound between silences. Read this way, the analysis does not
// depend on when the renderer ran.
struct Heard {
    double rate = 0.0;
    std::vector<Plateau> steady;
    std::vector<std::vector<Plateau>> sounding;  // the stretches between silences
    std::vector<Plateau> silences;               // those after the first

    double ms(long frames) const { return frames * 1000.0 / rate; }
};

class ListeningTest : public AmbienceTest {
protected:
    std::string wavePath;

    // Opens the window, with its own 100 ms timer running, on the wave
    // writer; its one ambience is a looping tone that follows the intensity.
    void openToneWindow()
    {
        wavePath = configuredWaveFile();
        ASSERT_FALSE(wavePath.empty())
            << "ALSOFT_CONF must name an OpenAL Soft configuration with a [wave] file= line";
        ASSERT_EQ(std::getenv("ALSOFT_DRIVERS"), nullptr)
            << "ALSOFT_DRIVERS would override the configuration's drivers=wave";
        std::remove(wavePath.c_str());

        // Two seconds: a whole number of cycles, so it loops without a seam.
        install.write("sounds/tone.wav", fixture::wavSine(toneRate, toneHz, toneAmplitude, 2 * toneRate));
        // The second ambience's description is missing: choosing it changes nothing that plays.
        writeAmbiences({{"tone.txt", "sounds/tone.wav:true:0:false:true\n"}, {"gone.txt", ""}});
        std::filesystem::remove(install.path() / "data/gone.txt");
        writeStandardPictures();
        openWindow();

        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        ASSERT_NE(device, nullptr) << "the window opened no audio device";
        // The device's full name: its plain specifier only reads "OpenAL Soft".
        ASSERT_STREQ(alcGetString(device, ALC_ALL_DEVICES_SPECIFIER), "Wave File Writer");
    }

    // Waits for the window's own timer to tick once more.
    void waitForTick()
    {
        using namespace std::chrono_literals;
        const std::uint32_t before = window->engine.tickCount;
        EXPECT_TRUE(waitFor([&] { return window->engine.tickCount != before; }, 2s)) << "the timer stopped";
    }

    void holdFor(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            waitForTick();
    }

    // Closes the window, which closes the device so that the writer finishes
    // the file, and reads back what was heard.
    void listen(Heard& heard)
    {
        closeWindow();
        const Recording recording = readRecording(wavePath);
        ASSERT_FALSE(recording.power.empty()) << "no samples in " << wavePath;
        EXPECT_TRUE(recording.headerFinished) << "the device was not closed with the window";
        ASSERT_EQ(recording.rate, toneRate)
            << "the tone must not be resampled: see frequency= in the configuration";
        heard.rate = recording.rate;
        const long period = std::lround(heard.rate / toneHz);
        heard.steady = plateaus(recording, period, std::lround(heard.rate / 200));

        std::string summary;
        for (const Plateau& p : heard.steady) {
            char item[64];
            std::snprintf(item, sizeof item, " %.4f/%.0fms", p.level, heard.ms(p.length));
            summary += item;
        }
        std::printf("rendered %.2f s at %u Hz, %u channels; steady stretches (RMS/length):%s\n",
                    recording.power.size() / heard.rate, recording.rate, recording.channels, summary.c_str());

        ASSERT_FALSE(heard.steady.empty());
        ASSERT_TRUE(isSilent(heard.steady.front())) << "sound before the ambience was chosen";
        for (std::size_t i = 1; i < heard.steady.size(); ++i) {
            const Plateau& p = heard.steady[i];
            if (isSilent(p))
                heard.silences.push_back(p);
            else if (isSilent(heard.steady[i - 1]) || heard.sounding.empty())
                heard.sounding.push_back({p});
            else
                heard.sounding.back().push_back(p);
        }
    }
};
