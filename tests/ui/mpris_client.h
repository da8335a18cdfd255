// SPDX-License-Identifier: GPL-3.0-or-later
// The player's media controls called from another process, as a desktop's
// controls call them: every call is a run of `gdbus` on the session bus, and
// `gdbus monitor` collects the signals in the background.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/e2e/x_session.h"

namespace mpris {

inline const std::string busName = "org.mpris.MediaPlayer2.quenvale";
inline const std::string objectPath = "/org/mpris/MediaPlayer2";
inline const std::string rootInterface = "org.mpris.MediaPlayer2";
inline const std::string playerInterface = "org.mpris.MediaPlayer2.Player";

struct Reply {
    bool ok = false;   // gdbus ended with status 0
    std::string text;  // what it printed, both streams, without the last newline
};

class Client {
public:
    // `pump` runs over and over while gdbus runs: a window test lets its
    // event loop go on there, since the player it calls is in its own process.
    Client(std::filesystem::path scratch, std::function<void()> pump);

    Reply gdbus(const std::vector<std::string>& arguments);
    // A method of the player's object, e.g. call(playerInterface, "Next").
    Reply call(const std::string& interface, const std::string& method,
               const std::vector<std::string>& arguments = {});
    // A property's value as gdbus prints a variant's content: 'Playing', 1.0,
    // true, @as [], {'mpris:trackid': <objectpath '...'>, ...}.
    Reply get(const std::string& interface, const std::string& property);
    // Sets a property to a value in GVariant text form ("0.25", "'loud'").
    Reply set(const std::string& interface, const std::string& property, const std::string& value);
    Reply introspect();
    bool nameOwned();

private:
    std::filesystem::path scratch;
    std::function<void()> pump;
    int runs = 0;
};

// `gdbus monitor` on the player's name, from construction to destruction.
class Monitor {
public:
    explicit Monitor(const std::filesystem::path& scratch);
    // Whether the monitor has found the name's owner and so hears its signals.
    bool listening() const;
    // The changed properties of every PropertiesChanged so far, in order, as
    // gdbus prints them: {'PlaybackStatus': <'Paused'>}.
    std::vector<std::string> propertyChanges() const;
    std::string output() const;

private:
    std::filesystem::path log;
    std::unique_ptr<e2e::ChildProcess> process;
};

} // namespace mpris
