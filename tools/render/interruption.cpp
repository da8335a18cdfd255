// SPDX-License-Identifier: GPL-3.0-or-later
#include "interruption.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

enum Phase : int { rendering, puttingInPlace, ending };

// Everything the handler reads is set before it can run or with the signals
// held back, and is plain bytes: the handler may only use async-signal-safe
// calls (write, unlink, _exit).
std::atomic<int> phase{rendering};
volatile std::sig_atomic_t* notedSignal = nullptr;
char message[8192] = "quenvale-render: interrupted\n";
char partialFile[8192] = "";

// Runs `change` with every ending signal held back in this thread.
template <typename Change>
void holdingSignals(Change change)
{
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    change();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void copyInto(char* to, std::size_t room, const std::string& text)
{
    const std::size_t length = std::min(text.size(), room - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

extern "C" void endOnSignal(int signal)
{
    if (notedSignal)
        *notedSignal = signal;
    int expected = rendering;
    if (!phase.compare_exchange_strong(expected, ending))
        return;  // being put in place: the render finishes and says so
    if (partialFile[0] != '\0')
        unlink(partialFile);
    const ssize_t ignored = write(STDERR_FILENO, message, std::strlen(message));
    (void)ignored;  // nowhere left to say it
    _exit(128 + signal);
}

} // namespace

void endRenderOnSignals(volatile std::sig_atomic_t* noted)
{
    notedSignal = noted;
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    sigfillset(&action.sa_mask);  // one handler at a time
    const int ending[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM, SIGUSR1,
                          SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGSTKFLT, SIGPWR};
    for (int signal : ending)
        sigaction(signal, &action, nullptr);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaction(signal, &action, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}

void setInterruptedMessage(const std::string& line)
{
    holdingSignals([&] { copyInto(message, sizeof message, line + "\n"); });
}

void setPartialFile(const std::string& path)
{
    holdingSignals([&] { copyInto(partialFile, sizeof partialFile, path); });
}

void forgetPartialFile()
{
    partialFile[0] = '\0';
}

void startRendering()
{
    int expected = puttingInPlace;
    phase.compare_exchange_strong(expected, rendering);
}

bool beginPuttingInPlace()
{
    int expected = rendering;
    return phase.compare_exchange_strong(expected, puttingInPlace);
}
