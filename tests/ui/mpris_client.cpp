// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mpris_client.h"
#include "support/temp_dir.h"

#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace mpris {

namespace {
// gdbus prints a property as "(<value>,)".
std::string variantContent(std::string text)
{
    // Of "(<'Playing'>,)", 14 characters, the 2 in front and the 3 behind go, leaving the 9 of
    // 'Playing' with its quotes. The size is tested first because the unsigned subtraction for the
    // tail would wrap on a shorter text.
    const std::string head = "(<", tail = ">,)";
    if (text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        return text.substr(head.size(), text.size() - head.size() - tail.size());
    return text;
}
}

Client::Client(std::filesystem::path scratch, std::function<void()> pump)
    : scratch(std::move(scratch)), pump(std::move(pump))
{
}

Reply Client::gdbus(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"/usr/bin/gdbus"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A log of its own for each run, so that the text read back holds nothing from an earlier
    // call.
    const std::filesystem::path log = scratch / ("gdbus-" + std::to_string(++runs) + ".log");
    e2e::ChildProcess process(argv, scratch, log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A player living in the test's own process can answer only while pump() runs its event loop;
    // blocking here instead would leave gdbus without a reply.
    while (process.running() && std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop has done the waiting, so a gdbus still running at the deadline leaves no status and
    // counts as failed. The text is filled in either way, for the caller's failure message.
    const std::optional<int> status = process.waitForExit(std::chrono::milliseconds(0));
    Reply reply;
    reply.ok = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    reply.text = readBack(log);
    if (!reply.text.empty() && reply.text.back() == '\n')
        reply.text.pop_back();
    return reply;
}

Reply Client::call(const std::string& interface, const std::string& method,
                   const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"call", "--session", "--dest", busName, "--object-path", objectPath,
                                     "--method", interface + "." + method};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return gdbus(command);
}

Reply Client::get(const std::string& interface, const std::string& property)
{
    // "(<1.0>,)" comes back as "1.0"; after a failure the text stays as gdbus printed it.
    Reply reply = call("org.freedesktop.DBus.Properties", "Get", {interface, property});
    if (reply.ok)
        reply.text = variantContent(reply.text);
    return reply;
}

Reply Client::set(const std::string& interface, const std::string& property, const std::string& value)
{
    // Set takes a variant, written <...> in GVariant text: 0.25 is sent as <0.25>, and a string
    // has to bring its own quotes.
    return call("org.freedesktop.DBus.Properties", "Set", {interface, property, "<" + value + ">"});
}

Reply Client::introspect()
{
    return gdbus({"introspect", "--session", "--dest", busName, "--object-path", objectPath});
}

bool Client::nameOwned()
{
    // The question goes to the bus itself, so a name without an owner gives "(false,)" and not a
    // failed call.
    const Reply reply = gdbus({"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                               "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", busName});
    return reply.ok && reply.text == "(true,)";
}

// Returns without waiting for gdbus to connect: wait for listening() before causing a change whose
// signal matters.
Monitor::Monitor(const std::filesystem::path& scratch) : log(scratch / "monitor.log")
{
    // Line-buffered: the test reads the file while the monitor runs.
    process = std::make_unique<e2e::ChildProcess>(
        std::vector<std::string>{"/usr/bin/stdbuf", "-oL", "/usr/bin/gdbus", "monitor", "--session", "--dest",
                                 busName},
        scratch, log);
}

bool Monitor::listening() const
{
    return output().find("The name " + busName + " is owned by") != std::string::npos;
}

std::vector<std::string> Monitor::propertyChanges() const
{
    const std::string prefix = objectPath + ": org.freedesktop.DBus.Properties.PropertiesChanged ('" +
                               playerInterface + "', ";
    // An empty list of invalidated properties ends the line and is cut off, so the example becomes
    // {'Volume': <0.4>} when the line ends in "{'Volume': <0.4>}, @as [])". A list with entries
    // stays in the text.
    const std::string suffix = ", @as [])";
    std::vector<std::string> changes;
    std::istringstream lines(output());
    for (std::string line; std::getline(lines, line);) {
        // Skips the monitor's own messages, other signals, and changes on the root interface.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string change = line.substr(prefix.size());
        if (change.size() >= suffix.size() &&
            change.compare(change.size() - suffix.size(), suffix.size(), suffix) == 0)
            change.resize(change.size() - suffix.size());
        changes.push_back(change);
    }
    return changes;
}

std::string Monitor::output() const
{
    return readBack(log);
}

} // namespace mpris
