// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text_bytes.h"

#include <wx/translation.h>

#include <cstring>

#include "catalogue/file_bytes.h"
#include "catalogue/shown_text.h"

wxString bytesToText(const std::string& bytes)
{
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 returns an empty string for invalid UTF-8, so empty text from non-empty bytes means
    // failure. Latin-1 accepts any byte: a lone 0xE9 becomes "é".
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

wxString pathToText(const std::string& path)
{
    return bytesToText(shortened(path, longestShownPath));
}

wxString fileReadProblem(int error, std::size_t limit)
{
    // The reader's own codes are tested first, since strerror explains only errno values.
    if (error == notRegularFileError)
        return _("not a regular file");
    if (error == fileTooLargeError)
        return wxString::Format(_("larger than %lu MiB"), static_cast<unsigned long>(limit >> 20));
    return wxString(std::strerror(error));
}

wxString terminalSafe(const wxString& text, std::size_t longest)
{
    wxString safe;
    std::size_t shown = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c, ++shown) {
        // Counts source characters, not escaped ones: exactly `longest` characters get no dots,
        // and escapes may lengthen the result.
        if (shown == longest) {
            safe += "...";
            break;
        }
        const wxUniChar::value_type code = wxUniChar(*c).GetValue();
        // Newline and tab are escaped too, as \x0a and \x09. Doubling backslashes keeps a literal
        // "\x0a" distinguishable from an escaped newline.
        if (code < 0x20 || (code >= 0x7f && code < 0xa0))
            safe += wxString::Format("\\x%02x", static_cast<unsigned>(code));
        else if (code == '\\')
            safe += "\\\\";
        else
            safe += *c;
    }
    return safe;
}

void TerminalLog::DoLogText(const wxString& message)
{
    wxLogStderr::DoLogText(terminalSafe(message));
}
