// SPDX-License-Identifier: GPL-3.0-or-later
// A private PulseAudio daemon for one test: a null sink whose monitor is
// recorded, started as any user (root included) in a runtime directory of
// its own, and killed, frozen or replaced as the test says.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

class PulseServer {
public:
    // The programs the test needs that are not on PATH (pulseaudio,
    // parecord); empty when they all are.
    static std::string missingPrograms();

    // Points this process, and all it starts, at `dir`: XDG_RUNTIME_DIR for
    // the server's socket, XDG_CONFIG_HOME for its cookie, and a client
    // configuration without autospawn (PULSE_CLIENTCONFIG), so that no client
    // starts a daemon of its own. Build it before the first OpenAL call.
    explicit PulseServer(std::filesystem::path dir);
    // Kills whatever still runs.
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts a daemon, then a recording of its sink's monitor, and waits
    // until the daemon takes connections and the recording receives sound.
    // False when either does not within `timeout`; log() says more.
    bool start(std::chrono::seconds timeout = std::chrono::seconds(30));
    // The daemon dies at once (SIGKILL), as in a crash, and its recording ends.
    void kill();
    // The daemon stops (SIGSTOP) without going away, and goes on (SIGCONT).
    void freeze();
    void thaw();
    bool isRunning() const { return daemon > 0; }

    // The recording of the last daemon started: 16-bit stereo at 44.1 kHz.
    static constexpr unsigned rate = 44100;
    std::size_t recordedFrames() const;
    // The level (RMS of both channels, 1 = full scale) of frames
    // [from, to), or of the last `span` recorded.
    double level(std::size_t from, std::size_t to) const;
    double recentLevel(std::chrono::milliseconds span) const;

    // What the daemons and recorders wrote, for a failure's message.
    std::string log() const;

private:
    void stopRecorder();

    std::filesystem::path dir;
    pid_t daemon = 0;
    pid_t recorder = 0;
    int started = 0;
    std::filesystem::path recording;
};

// Ticks as the window's timer does, in real time, since the server mixes in
// real time: `tick` every 20 ms until `condition` holds; false when
// `timeout` passes first.
bool tickUntil(const std::function<void()>& tick, const std::function<bool()>& condition,
               std::chrono::steady_clock::duration timeout);
