// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/alsa_lines.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex writing;
std::set<std::string> linesWritten;
// Far more than ALSA has to say; past it a line is written every time
// rather than the memory growing.
constexpr std::size_t remembered = 1000;

using Strerror = const char* (*)(int);
std::atomic<Strerror> describeError{nullptr};
std::atomic<bool> takenOver{false};

// ALSA's own default handler, writing each line once.
void writeOnce(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    std::string text = std::string("ALSA lib ") + file + ":" + std::to_string(line) + ":(" + function + ") " + message;
    if (const Strerror describe = describeError; error != 0 && describe)
        text += std::string(": ") + describe(error);

    const std::lock_guard<std::mutex> lock(writing);
    if (linesWritten.count(text) > 0)
        return;
    if (linesWritten.size() < remembered)
        linesWritten.insert(text);
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

void writeAlsaLinesOnce()
{
    if (takenOver)
        return;
    // Only the ALSA that OpenAL Soft loaded: the player loads none of its own.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    describeError = reinterpret_cast<Strerror>(dlsym(alsa, "snd_strerror"));
    if (setHandler && !takenOver.exchange(true))
        setHandler(&writeOnce);
    // The handle stays open: the library must stay while its handler is the player's.
}
