// The window as the desktop's media controls see it: every call acts through
// the window's own controls, as a click or a drag on them would, so the window
// shows the same as when the user does it.
#pragma once

#include <memory>

#include "ui/mpris_service.h"

class SorellanWindow;
class wxChoice;

class WindowMediaControls final : private MprisPlayer {
public:
    explicit WindowMediaControls(SorellanWindow& window);
    ~WindowMediaControls();
    WindowMediaControls(const WindowMediaControls&) = delete;
    WindowMediaControls& operator=(const WindowMediaControls&) = delete;

    // Passes on whatever of the playback status, the ambience and the master
    // volume has changed.
    void refresh() { service->refresh(); }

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
    void chooseNeighbour(int step);

    SorellanWindow& window;
    std::unique_ptr<MprisService> service;
};
