// SPDX-License-Identifier: GPL-3.0-or-later
// A window with an installation of WAV sounds written by the test, a record
// of every status text shown, and a tick driven by the test instead of the
// clock.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "support/live_audio_objects.h"
#include "support/random_seeds.h"
#include "support/wav_fixture.h"
#include "support/window_fixture.h"

class AmbienceTest : public WindowTest {
protected:
    std::vector<wxString> statusTexts;

    // A mono 22.05 kHz WAV of `seconds` at `path`.
    void writeSound(const std::string& path, double seconds = 0.5)
    {
        install.write(path, fixture::wavPcm16Ramps(1, 22050, static_cast<long>(22050 * seconds)));
    }

    // A catalogue of the given (name, description file, description text).
    void writeAmbiences(const std::vector<std::pair<std::string, std::string>>& descriptions)
    {
        std::string catalogue;
        int n = 0;
        for (const auto& [file, text] : descriptions) {
            catalogue += "Ambience " + std::to_string(n++) + ":" + file + "\n";
            install.write("data/" + file, text);
        }
        install.write("data/descriptor.lst", catalogue);
    }

    // Opens the window with its timer stopped, so only tick() advances time.
    SorellanWindow* openQuietWindow()
    {
        writeStandardPictures();
        openWindow();
        window->tickTimer->Stop();
        pumpEvents();
        window->statusLine->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            statusTexts.push_back(event.GetString());
            event.Skip();
        });
        return window;
    }

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            wxTimerEvent event(*window->tickTimer);
            window->onTick(event);
        }
    }

    // Checks or clears an auto box as the user does; returns whether a
    // handler consumed the event (not skipped).
    bool checkAutoBox(wxCheckBox* box, bool checked)
    {
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(checked ? 1 : 0);
        event.SetEventObject(box);
        return window->GetEventHandler()->ProcessEvent(event);
    }

    void sendCommand(wxEventType type, int id, int value = 0)
    {
        wxCommandEvent event(type, id);
        event.SetInt(value);
        window->GetEventHandler()->ProcessEvent(event);
    }
    void play() { sendCommand(wxEVT_BUTTON, ID_PLAY_BUTTON); }
    void stop() { sendCommand(wxEVT_BUTTON, ID_STOP_BUTTON); }

    ALint sourceState(std::size_t index) const
    {
        ALint state = 0;
        alGetSourcei(window->engine.sources.at(index), AL_SOURCE_STATE, &state);
        return state;
    }
    float gain(std::size_t index) const
    {
        ALfloat value = -1.0f;
        alGetSourcef(window->engine.sources.at(index), AL_GAIN, &value);
        return value;
    }
};
