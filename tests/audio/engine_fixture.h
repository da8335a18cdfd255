// SPDX-License-Identifier: GPL-3.0-or-later
// An engine on OpenAL Soft's null backend, in a working directory that the
// test fills with WAV sounds, with a record of what it reports and of the
// slider positions its drifts show. No window, no display: time is the
// ticks the test gives.
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine.h"
#include "catalogue/ambience.h"
#include "support/live_audio_objects.h"
#include "support/random_seeds.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

class EngineTest : public testing::Test, protected EngineListener {
protected:
    TempDir install;
    std::unique_ptr<ScopedWorkingDir> workingDir = std::make_unique<ScopedWorkingDir>(install.path());
    Engine engine{this};
    std::vector<std::string> statusTexts;
    // Each sound the engine said cannot be played: "path: reason".
    std::vector<std::string> soundProblems;
    // The positions the drifts last showed (the sliders' starting positions before).
    int intensityShown = 100;
    int activityShown = 50;

    void SetUp() override { engine.openAudioDevice(); }
    void TearDown() override { engine.releaseVoices(); }

    void showStatus(const char* text) override { statusTexts.push_back(text); }
    void showProgress(std::size_t loaded, std::size_t total) override
    {
        statusTexts.push_back(std::to_string(loaded) + " of " + std::to_string(total) + " loaded...");
    }
    void showSoundProblem(const std::string& path, const char* reason, const std::string&) override
    {
        soundProblems.push_back(path + ": " + reason);
    }

    // A mono 22.05 kHz WAV of `seconds` at `path`.
    void writeSound(const std::string& path, double seconds = 0.5)
    {
        install.write(path, fixture::wavPcm16Ramps(1, 22050, static_cast<long>(22050 * seconds)));
    }

    // Loads a description's text as the player loads a chosen ambience.
    void load(const std::string& description)
    {
        engine.setAmbience(parseDescription(description));
        engine.loadAmbience();
    }

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            const TickResult shown = engine.tick();
            intensityShown = shown.intensityPosition.value_or(intensityShown);
            activityShown = shown.activityPosition.value_or(activityShown);
        }
    }

    // Stops and plays again with a wait of exactly 100 ticks before the
    // next retrigger, then ticks until it falls due at the next tick.
    void armRetriggerForNextTick()
    {
        engine.stop();
        engine.random.seed(seedDrawingFirst(0));  // firstOneShotWait(0) == 100
        ASSERT_EQ(engine.play(), PlayResult::Started);
        tick(99);
    }

    // Polls until `condition` holds (the mixer runs in real time) or the time is up.
    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    ALint sourceState(std::size_t index) const
    {
        ALint state = 0;
        alGetSourcei(engine.sources.at(index), AL_SOURCE_STATE, &state);
        return state;
    }
    float gain(std::size_t index) const
    {
        ALfloat value = -1.0f;
        alGetSourcef(engine.sources.at(index), AL_GAIN, &value);
        return value;
    }
    ALint sampleOffset(std::size_t index) const
    {
        ALint offset = -1;
        alGetSourcei(engine.sources.at(index), AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
};
