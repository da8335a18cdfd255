// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/remembered_settings.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/fileconf.h>
#include <wx/debug.h>
#include <wx/log.h>

namespace {
// The entries, one per control.
const char* const masterVolumeKey = "Sound/MasterVolume";
const char* const intensityKey = "Sound/Intensity";
const char* const activityKey = "Sound/Activity";
const char* const intensityAutoKey = "Sound/IntensityAuto";
const char* const activityAutoKey = "Sound/ActivityAuto";

// Opening a FIFO or a device to read it would hold the start until someone
// writes to it: only a regular file, or none yet, is the configuration file.
bool usableAsConfigurationFile(const wxString& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path.fn_str().data(), error);
    return status.type() == std::filesystem::file_type::not_found ||
           status.type() == std::filesystem::file_type::regular;
}

template <class Value, class Parse>
void readEntry(const wxConfigBase& config, const char* key, Value& value, Parse parse)
{
    wxString text;
    if (!config.Read(key, &text))
        return;
    if (const auto parsed = parse(std::string_view(text.utf8_string())))
        value = *parsed;
}
}

std::unique_ptr<wxFileConfig> openPlayerConfiguration()
{
    if (!usableAsConfigurationFile(wxFileConfig::GetLocalFileName("Quenvale")))
        return nullptr;
    // The library takes some lines of a hand-edited file (one with no name
    // before its "=") for a programming error, and its report of one would
    // end the start; they are read past like any other line it cannot use.
    const wxAssertHandler_t reportAssertion = wxSetAssertHandler(nullptr);
    auto config = std::make_unique<wxFileConfig>("Quenvale", "Parvicel", wxEmptyString, wxEmptyString,
                                                 wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    wxSetAssertHandler(reportAssertion);
    return config;
}

namespace {
std::string_view withoutBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
}

std::optional<int> parseSliderPosition(std::string_view text)
{
    text = withoutBlanks(text);
    int position = -1;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, position);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) || error != std::errc() ||
        stop != end || position > 100)
        return std::nullopt;
    return position;
}

std::optional<bool> parseAutoBox(std::string_view text)
{
    text = withoutBlanks(text);
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

RememberedSettings readRememberedSettings(const wxConfigBase& config)
{
    RememberedSettings settings;
    readEntry(config, masterVolumeKey, settings.masterVolume, parseSliderPosition);
    readEntry(config, intensityKey, settings.intensity, parseSliderPosition);
    readEntry(config, activityKey, settings.activity, parseSliderPosition);
    readEntry(config, intensityAutoKey, settings.intensityAuto, parseAutoBox);
    readEntry(config, activityAutoKey, settings.activityAuto, parseAutoBox);
    return settings;
}

RememberedSettings readRememberedSettings()
{
    // A damaged file was reported when the start recorded the installation
    // folder in it; its lines that can be read still count.
    wxLogNull quiet;
    const std::unique_ptr<wxFileConfig> config = openPlayerConfiguration();
    return config ? readRememberedSettings(*config) : RememberedSettings{};
}

void writeRememberedSettings(wxConfigBase& config, const RememberedSettings& settings)
{
    config.Write(masterVolumeKey, settings.masterVolume);
    config.Write(intensityKey, settings.intensity);
    config.Write(activityKey, settings.activity);
    config.Write(intensityAutoKey, settings.intensityAuto);
    config.Write(activityAutoKey, settings.activityAuto);
}

SettingsSaver::SettingsSaver(std::function<RememberedSettings()> current, const RememberedSettings& saved)
    : current(std::move(current)), saved(saved)
{
}

SettingsSaver::~SettingsSaver()
{
    Stop();
    saveNow();
}

void SettingsSaver::changed()
{
    if (!IsRunning())
        StartOnce(delayMilliseconds);
}

bool SettingsSaver::saveNow()
{
    const RememberedSettings now = current();
    if (now == saved)
        return false;
    // A file that cannot be written was reported at the start; the settings
    // are then simply not remembered.
    wxLogNull quiet;
    // Read anew: the installation folder's entry, and whatever else the
    // file holds, stay as they are.
    const std::unique_ptr<wxFileConfig> config = openPlayerConfiguration();
    if (!config)
        return false;
    writeRememberedSettings(*config, now);
    saved = now;
    return config->Flush();
}

void SettingsSaver::Notify()
{
    saveNow();
}
