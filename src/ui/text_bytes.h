// SPDX-License-Identifier: GPL-3.0-or-later
// The player's text files are 8-bit: their bytes become window text as UTF-8
// when they are valid UTF-8, and as Latin-1 otherwise, so nothing is lost.
#pragma once

#include <cstddef>
#include <string>
#include <wx/log.h>
#include <wx/string.h>

wxString bytesToText(const std::string& bytes);

// A path from the installation as a logged line shows it: as bytesToText,
// cut short past the longest path a line shows. The log cuts its lines there
// anyway; a name of megabytes would take seconds to format in full first.
wxString pathToText(const std::string& path);

// Why a file could not be read (an error of readFileBytes), in the
// window's language.
wxString fileReadProblem(int error, std::size_t limit);

// The text fit for a terminal: C0 and C1 control characters and DEL written
// as \xNN, a backslash as \\, and cut short past `longest` characters.
wxString terminalSafe(const wxString& text, std::size_t longest = 4096);

// The log on standard error, every line of it terminal-safe: a name from a
// pack can neither move the cursor, hide the lines after it, nor retitle the
// terminal.
class TerminalLog : public wxLogStderr {
protected:
    void DoLogText(const wxString& message) override;
};
