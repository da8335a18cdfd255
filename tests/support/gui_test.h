// Shared pieces of the window tests: a wait that pumps events until a
// condition holds, and a working directory for one test.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

// Pumps the event loop until `condition` holds or `timeout` passes; returns
// whether it held. No fixed sleeps: the test goes on as soon as it can.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Lets pending events, idle handlers and deferred deletions run.
void pumpEvents();

// Changes the working directory for the life of the object.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::filesystem::path& dir);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path previous;
};
