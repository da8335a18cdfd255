// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/report_output.h"

#include <cstdio>

#include "catalogue/shown_text.h"

namespace {

// Turns a finished InstallationReport into one string, either lines for people or a JSON document;
// nothing is printed here and the report is not changed. Both forms keep the same order: the
// installation's own findings, then each ambience with its findings and sound figures, then the
// totals. Names, paths and messages pass through terminalText() in the text form and jsonString()
// in the JSON form, while the fixed wording and the numbers are joined as they are.
const char* severityName(Severity severity)
{
    return severity == Severity::Error ? "error" : "warning";
}

// Zero takes the plural: "0 errors", "1 error", "2 errors".
std::string plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A line of the text report: the installation's names and paths in it are
// shown as on the window, their control characters escaped for a terminal.
std::string findingLine(const Finding& finding)
{
    std::string line = finding.path;
    if (finding.line > 0)
        line += ":" + std::to_string(finding.line);
    // The newline is added after the escaping, since it is itself a control character.
    return terminalText(line + ": " + severityName(finding.severity) + ": " + finding.message) + "\n";
}

// The line that stands for the findings past those listed, if any.
std::string unlistedLine(std::size_t errors, std::size_t warnings)
{
    // An empty string lets the callers append the result without a test of their own.
    if (errors + warnings == 0)
        return {};
    return "   ... and " + plural(errors, "error", "errors") + ", " + plural(warnings, "warning", "warnings") +
           " more, not listed\n";
}

// Divides by 1024 * 1024, to match the "MiB" printed after it: 1572864 bytes give "1.5".
std::string megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

// No unit is added, because reportJson() uses the result as a bare JSON number.
std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string countsLine(const InstallationReport& report)
{
    return plural(report.ambiences.size(), "ambience", "ambiences") + ", " +
           plural(report.soundCount(), "sound", "sounds") + ": " +
           plural(report.count(Severity::Error), "error", "errors") + ", " +
           plural(report.count(Severity::Warning), "warning", "warnings");
}

std::string jsonFinding(const Finding& finding)
{
    return "{\"path\": " + jsonString(finding.path) +
           ", \"line\": " + (finding.line > 0 ? std::to_string(finding.line) : "null") +
           ", \"severity\": \"" + severityName(finding.severity) + "\", \"message\": " + jsonString(finding.message) +
           "}";
}

// `indent` is that of the line holding the key: items go two spaces deeper and the closing bracket
// lines up with the key.
std::string jsonFindings(const std::vector<Finding>& findings, const char* indent)
{
    if (findings.empty())
        return "[]";
    std::string text = "[\n";
    // JSON allows no comma after the last item.
    for (std::size_t i = 0; i < findings.size(); ++i)
        text += std::string(indent) + "  " + jsonFinding(findings[i]) + (i + 1 < findings.size() ? ",\n" : "\n");
    return text + indent + "]";
}

} // namespace

std::string jsonString(const std::string& bytes)
{
    // Converted before the loop, so that bytes from 0x80 up belong to valid UTF-8 and can be
    // copied one by one.
    const std::string text = asUtf8(bytes);
    std::string json = "\"";
    for (char byte : text) {
        // Where char is signed, the byte 0xC3 would be -61, pass the `< 0x20` test below and be
        // escaped by mistake.
        const auto c = static_cast<unsigned char>(byte);
        switch (byte) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                json += escape;
            } else {
                json += byte;
            }
        }
    }
    return json + "\"";
}

std::string reportText(const InstallationReport& report)
{
    std::string text;
    // This heading appears only when there is something under it, while an ambience below gets its
    // heading and summary even without findings.
    if (!report.findings.empty() || report.unlistedErrors + report.unlistedWarnings > 0) {
        text += "== installation\n";
        for (const Finding& finding : report.findings)
            text += findingLine(finding);
        text += unlistedLine(report.unlistedErrors, report.unlistedWarnings);
    }
    for (const AmbienceReport& ambience : report.ambiences) {
        text += "== " + terminalText(ambience.name + " (" + shortened(ambience.descriptionPath) + ")") + "\n";
        for (const Finding& finding : ambience.findings)
            text += findingLine(finding);
        text += unlistedLine(ambience.unlistedErrors, ambience.unlistedWarnings);
        text += "   " + plural(ambience.soundCount, "sound", "sounds") + ", " + megabytes(ambience.decodedBytes) +
                " MiB decoded in " + seconds(ambience.decodeSeconds) + " s\n";
    }
    return text + countsLine(report) + "\n";
}

std::string reportJson(const InstallationReport& report)
{
    std::string json = "{\n  \"findings\": " + jsonFindings(report.findings, "  ") +
                       ",\n  \"unlistedErrors\": " + std::to_string(report.unlistedErrors) +
                       ",\n  \"unlistedWarnings\": " + std::to_string(report.unlistedWarnings) +
                       ",\n  \"ambiences\": [";
    for (std::size_t i = 0; i < report.ambiences.size(); ++i) {
        const AmbienceReport& a = report.ambiences[i];
        // From the second ambience on, the comma closes off the one before.
        json += i == 0 ? "\n" : ",\n";
        json += "    {\n      \"name\": " + jsonString(a.name) +
                ",\n      \"catalogueLine\": " + std::to_string(a.catalogueLine) +
                ",\n      \"description\": " + jsonString(a.descriptionPath) +
                ",\n      \"findings\": " + jsonFindings(a.findings, "      ") +
                ",\n      \"unlistedErrors\": " + std::to_string(a.unlistedErrors) +
                ",\n      \"unlistedWarnings\": " + std::to_string(a.unlistedWarnings) +
                ",\n      \"sounds\": " + std::to_string(a.soundCount) +
                ",\n      \"decodedBytes\": " + std::to_string(a.decodedBytes) +
                ",\n      \"decodeSeconds\": " + seconds(a.decodeSeconds) + "\n    }";
    }
    // Without ambiences the bracket closes on the line that opened it, giving `[]`.
    json += report.ambiences.empty() ? "],\n" : "\n  ],\n";
    // The totals include findings that were counted but not listed, so they can exceed the entries
    // above.
    json += "  \"ambienceCount\": " + std::to_string(report.ambiences.size()) +
            ",\n  \"soundCount\": " + std::to_string(report.soundCount()) +
            ",\n  \"errors\": " + std::to_string(report.count(Severity::Error)) +
            ",\n  \"warnings\": " + std::to_string(report.count(Severity::Warning)) + "\n}\n";
    return json;
}
