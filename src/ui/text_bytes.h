// The player's text files are 8-bit: their bytes become window text as UTF-8
// when they are valid UTF-8, and as Latin-1 otherwise, so nothing is lost.
#pragma once

#include <string>
#include <wx/string.h>

wxString bytesToText(const std::string& bytes);
