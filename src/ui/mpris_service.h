// SPDX-License-Identifier: GPL-3.0-or-later
// The player as the desktop's media controls and media keys see it (MPRIS):
// the name org.mpris.MediaPlayer2.quenvale on the session bus and the object
// /org/mpris/MediaPlayer2 with its two interfaces. Every call and property
// goes through an MprisPlayer (the window's side); the bus's callbacks run on
// the thread that created the service, from its main loop.
#pragma once

#include <memory>
#include <optional>
#include <string>

// The player is never "Paused": it cannot take up where it stopped.
enum class PlaybackStatus { Playing, Stopped };

// The loaded ambience.
struct MprisTrack {
    int index = 0;            // in the catalogue
    std::string title;        // UTF-8
    std::string picturePath;  // as the description names it; empty when it names none
    friend bool operator==(const MprisTrack& a, const MprisTrack& b)
    {
        return a.index == b.index && a.title == b.title && a.picturePath == b.picturePath;
    }
    friend bool operator!=(const MprisTrack& a, const MprisTrack& b) { return !(a == b); }
};

// What changes of the player's properties; the others are constant.
struct MprisState {
    PlaybackStatus status = PlaybackStatus::Stopped;
    bool canPlay = false;             // and pause: something is loaded
    std::optional<MprisTrack> track;  // nothing while no ambience is loaded
    double volume = 1.0;              // 0..1
};

// What the bus asks of the player.
class MprisPlayer {
public:
    virtual MprisState state() = 0;
    virtual void play() = 0;
    // Pause too: the player cannot take up where it stopped (Play starts the
    // ambience again from its beginning), so it is stopped, not paused.
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void quit() = 0;
    virtual void raise() = 0;
    virtual void setVolume(double volume) = 0;  // 0..1

protected:
    ~MprisPlayer() = default;
};

class MprisService {
public:
    // Connects to the session bus, serves the object and asks for the name.
    // Without a bus it says so in one line on the log and does nothing more:
    // the player works the same without it.
    explicit MprisService(MprisPlayer& player);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // Sends PropertiesChanged for whatever differs from what was last sent.
    void refresh();

private:
    struct Bus;
    struct Handlers;
    friend struct Handlers;

    MprisPlayer& player;
    MprisState sent;
    bool lossReported = false;
    std::unique_ptr<Bus> bus;
};
