// SPDX-License-Identifier: GPL-3.0-or-later
// How a render ends on a signal. Every signal whose default is to end the
// process (SIGINT from Ctrl-C, SIGTERM, SIGHUP when the terminal closes,
// SIGQUIT, SIGPIPE, SIGUSR1, ...) ends it at once, whatever it is doing
// (reading the catalogue, opening or decoding a sound, mixing, finishing the
// file): the handler removes the partial file if it has a name, says so in one
// line, and exits with 128 + the signal's number. Only once the finished file
// is being put in place is a signal merely noted: the file is then written
// and the render says so. A file past the process's size limit is a write
// error like any other (SIGXFSZ is ignored).
#pragma once

#include <csignal>
#include <string>

// Installs the handlers; the signal's number is also stored in `noted`.
void endRenderOnSignals(volatile std::sig_atomic_t* noted);

// The line said when a signal ends the render (without its line end).
void setInterruptedMessage(const std::string& line);

// The hidden name of the partial file, removed when a signal ends the render;
// empty when it has none (an unnamed file leaves nothing behind anyway). Set
// before the render starts threads of its own; emptied at any time.
void setPartialFile(const std::string& path);
void forgetPartialFile();

// A new file is being rendered: signals end the render again.
void startRendering();

// Called just before the finished file is put in place: from then on a
// signal is noted and no longer ends the render. False when a signal got
// there first (the render is already ending).
bool beginPuttingInPlace();
