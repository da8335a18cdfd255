// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the desktop's media controls see it: every call acts through
// the window's own controls, as a click or a drag on them would, so the window
// shows the same as when the user does it.
#pragma once

#include <memory>

#include "ui/mpris_service.h"

class SorellanWindow;
class wxChoice;
class wxTimer;

class WindowMediaControls final : private MprisPlayer {
public:
    explicit WindowMediaControls(SorellanWindow& window);
    ~WindowMediaControls();
    WindowMediaControls(const WindowMediaControls&) = delete;
    WindowMediaControls& operator=(const WindowMediaControls&) = delete;

    // Passes on whatever of the playback status, the ambience and the master
    // volume has changed.
    void refresh() { service->refresh(); }

    // Next and Previous calls that come in a burst are taken together: the
    // ambience is loaded once, this long after the last of them.
    static constexpr int burstMilliseconds = 150;

private:
    MprisState state() override;
    void play() override;
    void stop() override;
    void next() override;
    void previous() override;
    void quit() override;
    void raise() override;
    void setVolume(double volume) override;

    wxChoice* chooser() const;
    void click(int buttonId);
    void step(int by);
    void takeSteps();

    SorellanWindow& window;
    std::unique_ptr<MprisService> service;
    int pendingSteps = 0;  // Next less Previous calls not yet taken
    std::unique_ptr<wxTimer> stepTimer;
};
