// SPDX-License-Identifier: GPL-3.0-or-later
// The settings the player remembers from one run to the next: the master
// volume, the intensity and activity positions and their two auto boxes. They
// live in the per-user configuration file that also holds the installation
// folder's entry, under [Sound]; the sleep timer is not remembered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <wx/timer.h>

class wxConfigBase;
class wxFileConfig;

struct RememberedSettings {
    int masterVolume = 100;  // slider positions, 0..100
    int intensity = 100;
    int activity = 50;
    bool intensityAuto = false;
    bool activityAuto = false;

    friend bool operator==(const RememberedSettings& a, const RememberedSettings& b)
    {
        return a.masterVolume == b.masterVolume && a.intensity == b.intensity && a.activity == b.activity &&
               a.intensityAuto == b.intensityAuto && a.activityAuto == b.activityAuto;
    }
    friend bool operator!=(const RememberedSettings& a, const RememberedSettings& b) { return !(a == b); }
};

// The per-user configuration file of the player (application "Quenvale",
// vendor "Parvicel": ~/.Quenvale), read as it is now on disk.
std::unique_ptr<wxFileConfig> openPlayerConfiguration();

// A slider position as written in the file: a whole number 0..100, blanks
// around it allowed. And an auto box: 1 or 0. Anything else is not understood.
std::optional<int> parseSliderPosition(std::string_view text);
std::optional<bool> parseAutoBox(std::string_view text);

// The settings in `config`; an entry that is missing or not understood
// gives the starting value of its control, and the others are kept.
RememberedSettings readRememberedSettings(const wxConfigBase& config);
// The same from the player's configuration file. A file that is missing or
// cannot be read gives the starting values; nothing is reported (the start
// has already said so when it recorded the installation folder).
RememberedSettings readRememberedSettings();

// Writes every setting into `config`, leaving its other entries as they are.
void writeRememberedSettings(wxConfigBase& config, const RememberedSettings& settings);

// Keeps the configuration file up to date with settings that change: a drag
// of a knob sends many changes, and the file is written a second after the
// first of them, with what the controls show then; so never more than once a
// second. What is still pending when the saver goes is written then.
class SettingsSaver final : private wxTimer {
public:
    // `current` reads the settings the controls show; `saved` is what the
    // file holds already.
    SettingsSaver(std::function<RememberedSettings()> current, const RememberedSettings& saved);
    ~SettingsSaver() override;
    SettingsSaver(const SettingsSaver&) = delete;
    SettingsSaver& operator=(const SettingsSaver&) = delete;

    // Something the file remembers may have changed.
    void changed();
    // Writes now if the settings differ from the file's; true if it wrote.
    bool saveNow();

    static constexpr int delayMilliseconds = 1000;

private:
    void Notify() override;

    std::function<RememberedSettings()> current;
    RememberedSettings saved;
};
