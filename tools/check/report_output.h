// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways quenvale-check prints its findings: lines for people and
// editors (`path:line: severity: message`), or one JSON document.
#pragma once

#include "check/installation_check.h"

#include <string>

// One finding a line, grouped by ambience under a heading line, each group
// closed by its summary; a last line with the counts.
std::string reportText(const InstallationReport& report);

// The same as one JSON document. Names and messages are the installation's
// bytes: UTF-8 when they are valid UTF-8, else read as Latin-1, as the window
// shows them.
std::string reportJson(const InstallationReport& report);

// `bytes` as a JSON string, quotes included.
std::string jsonString(const std::string& bytes);
