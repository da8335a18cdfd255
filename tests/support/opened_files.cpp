// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/opened_files.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

// Queues the folder's open events in a non-blocking inotify descriptor from construction on;
// names() drains them into a set that grows over the object's life.
OpenedFiles::OpenedFiles(const std::filesystem::path& folder)
    : watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_OPEN) < 0)
        throw std::runtime_error("cannot watch " + folder.string());
}

OpenedFiles::~OpenedFiles()
{
    close(watch);
}

const std::set<std::string>& OpenedFiles::names()
{
    alignas(inotify_event) char events[8192];
    // An empty queue makes read fail instead of wait, which ends the loop.
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Events for the folder itself carry no name.
            if (event->len > 0)
                opened.insert(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opened;
}
