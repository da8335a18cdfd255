#include "check/report_output.h"

#include <cstdio>

namespace {

const char* severityName(Severity severity)
{
    return severity == Severity::Error ? "error" : "warning";
}

std::string findingLine(const Finding& finding)
{
    std::string line = finding.path;
    if (finding.line > 0)
        line += ":" + std::to_string(finding.line);
    return line + ": " + severityName(finding.severity) + ": " + finding.message + "\n";
}

std::string megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string plural(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string countsLine(const InstallationReport& report)
{
    return plural(report.ambiences.size(), "ambience", "ambiences") + ", " +
           plural(report.soundCount(), "sound", "sounds") + ": " +
           plural(report.count(Severity::Error), "error", "errors") + ", " +
           plural(report.count(Severity::Warning), "warning", "warnings");
}

bool isUtf8(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t more = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
            point = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            point = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= bytes.size())
            return false; // cut short
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        if ((more == 2 && point < 0x800) || (more == 3 && point < 0x10000) || point > 0x10ffff ||
            (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

std::string latin1ToUtf8(const std::string& bytes)
{
    std::string text;
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xc0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return text;
}

std::string jsonFinding(const Finding& finding)
{
    return "{\"path\": " + jsonString(finding.path) +
           ", \"line\": " + (finding.line > 0 ? std::to_string(finding.line) : "null") +
           ", \"severity\": \"" + severityName(finding.severity) + "\", \"message\": " + jsonString(finding.message) +
           "}";
}

std::string jsonFindings(const std::vector<Finding>& findings, const char* indent)
{
    if (findings.empty())
        return "[]";
    std::string text = "[\n";
    for (std::size_t i = 0; i < findings.size(); ++i)
        text += std::string(indent) + "  " + jsonFinding(findings[i]) + (i + 1 < findings.size() ? ",\n" : "\n");
    return text + indent + "]";
}

} // namespace

std::string jsonString(const std::string& bytes)
{
    const std::string text = isUtf8(bytes) ? bytes : latin1ToUtf8(bytes);
    std::string json = "\"";
    for (char byte : text) {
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
    if (!report.findings.empty()) {
        text += "== installation\n";
        for (const Finding& finding : report.findings)
            text += findingLine(finding);
    }
    for (const AmbienceReport& ambience : report.ambiences) {
        text += "== " + ambience.name + " (" + ambience.descriptionPath + ")\n";
        for (const Finding& finding : ambience.findings)
            text += findingLine(finding);
        text += "   " + plural(ambience.soundCount, "sound", "sounds") + ", " + megabytes(ambience.decodedBytes) +
                " MiB decoded in " + seconds(ambience.decodeSeconds) + " s\n";
    }
    return text + countsLine(report) + "\n";
}

std::string reportJson(const InstallationReport& report)
{
    std::string json = "{\n  \"findings\": " + jsonFindings(report.findings, "  ") + ",\n  \"ambiences\": [";
    for (std::size_t i = 0; i < report.ambiences.size(); ++i) {
        const AmbienceReport& a = report.ambiences[i];
        json += i == 0 ? "\n" : ",\n";
        json += "    {\n      \"name\": " + jsonString(a.name) +
                ",\n      \"catalogueLine\": " + std::to_string(a.catalogueLine) +
                ",\n      \"description\": " + jsonString(a.descriptionPath) +
                ",\n      \"findings\": " + jsonFindings(a.findings, "      ") +
                ",\n      \"sounds\": " + std::to_string(a.soundCount) +
                ",\n      \"decodedBytes\": " + std::to_string(a.decodedBytes) +
                ",\n      \"decodeSeconds\": " + seconds(a.decodeSeconds) + "\n    }";
    }
    json += report.ambiences.empty() ? "],\n" : "\n  ],\n";
    json += "  \"ambienceCount\": " + std::to_string(report.ambiences.size()) +
            ",\n  \"soundCount\": " + std::to_string(report.soundCount()) +
            ",\n  \"errors\": " + std::to_string(report.count(Severity::Error)) +
            ",\n  \"warnings\": " + std::to_string(report.count(Severity::Warning)) + "\n}\n";
    return json;
}
