// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the player's window the way the application does, in a working
// directory that a test fills with its own installation, and destroys it at
// the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/choice.h>
#include <wx/slider.h>

#include "support/gui_test.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"
#include "ui/sorellan_window.h"

class WindowTest : public testing::Test {
protected:
    TempDir install;
    // The home of the window's configuration file: a fresh one for every
    // test, so that no test starts with what another remembered.
    TempDir home;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    std::unique_ptr<ScopedHome> scopedHome;
    SorellanWindow* window = nullptr;

    void SetUp() override
    {
        workingDir = std::make_unique<ScopedWorkingDir>(install.path());
        scopedHome = std::make_unique<ScopedHome>(home.path());
    }

    void TearDown() override
    {
        closeWindow();
        scopedHome.reset();
        workingDir.reset();
    }

    // The pictures the window loads at start, each a solid colour.
    void writeStandardPictures()
    {
        install.write("images/ocean_image.jpg", solidJpeg(402, 302, {20, 60, 90}));
        install.write("images/stopbutton.jpg", solidJpeg(32, 32, {200, 40, 40}));
        install.write("images/playbutton.jpg", solidJpeg(32, 32, {40, 200, 40}));
        install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
    }

    SorellanWindow* openWindow()
    {
        window = new SorellanWindow(nullptr, ID_MAIN_WINDOW, wxGetTranslation("Quenvale 1.01"),
                                    wxDefaultPosition, wxSize(402, 302), sorellanWindowStyle);
        window->Show(true);
        waitFor([this] { return window->IsShownOnScreen(); });
        return window;
    }

    void closeWindow()
    {
        if (!window)
            return;
        delete window;
        window = nullptr;
        pumpEvents();
    }

    wxChoice* chooser() const
    {
        return wxDynamicCast(window->FindWindow(ID_AMBIENCE_CHOOSER), wxChoice);
    }

    // Moves a slider as the user does: the position changes, then the slider
    // sends its event. Returns whether a handler consumed it (not skipped).
    bool moveSlider(wxSlider* slider, int position)
    {
        slider->SetValue(position);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetInt(position);
        event.SetEventObject(slider);
        return window->GetEventHandler()->ProcessEvent(event);
    }

    // Chooses item `index` in the chooser as the user would: the selection
    // changes and the chooser sends its event.
    void choose(int index)
    {
        wxChoice* choice = chooser();
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, ID_AMBIENCE_CHOOSER);
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->GetEventHandler()->ProcessEvent(event);
    }
};
