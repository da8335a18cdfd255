// SPDX-License-Identifier: GPL-3.0-or-later
// quenvale-check's findings: an installation (catalogue, description files,
// sounds, pictures) read with the player's own parsers and decoders, and
// whatever in it the player would play wrongly, or not at all, or accept
// although it is probably not what was meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

enum class Severity { Error, Warning };

struct Finding {
    std::string path;      // relative to the installation folder, as the player builds it
    std::size_t line = 0;  // 1-based; 0 for a finding about a whole file
    Severity severity = Severity::Error;
    std::string message;
};

// Errors, and warnings, of one group (the installation's own, an ambience's
// catalogue line, an ambience's description file) past this many of each are
// counted, not listed: a broken file of millions of lines would otherwise give
// a report of gigabytes.
inline constexpr std::size_t mostListedFindings = 1000;

struct AmbienceReport {
    std::string name;            // display name, bytes as written
    std::size_t catalogueLine = 0;
    std::string descriptionPath; // "data/" and the description file's name
    std::vector<Finding> findings;
    std::size_t soundCount = 0;       // sound lines, each a voice
    std::uint64_t decodedBytes = 0;   // what a load holds in memory
    double decodeSeconds = 0.0;       // what a load spends decoding
    std::size_t unlistedErrors = 0;   // found beyond `mostListedFindings`
    std::size_t unlistedWarnings = 0;
};

struct InstallationReport {
    std::vector<Finding> findings; // of the installation as a whole: catalogue, window pictures
    std::vector<AmbienceReport> ambiences;
    std::size_t unlistedErrors = 0;    // found beyond `mostListedFindings`
    std::size_t unlistedWarnings = 0;

    // Listed and unlisted.
    std::size_t count(Severity severity) const;
    std::size_t soundCount() const;
};

struct CheckSettings {
    unsigned threads = 0; // decoding threads; 0: one per core
    // Called after each file is read, with the number read and the total.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Reads the installation in `folder`, which plays the part of the player's
// working directory. Opens the default audio device for the voice count and
// the WAV files; throws std::runtime_error when none can be opened.
InstallationReport checkInstallation(const std::filesystem::path& folder, const CheckSettings& settings = {});
