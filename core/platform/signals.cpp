/*
 * Ties signals to the write stop and to the removal of temporary files. Under StopHandler the
 * first signal only requests the stop, and a later one cleans up and ends the process, as
 * CleanupHandler does at once. Both installing functions set SIGINT and SIGTERM, so the one called
 * last decides for these.
 */
#include "platform/signals.h"

#include <signal.h>

#include <atomic>

#include "platform/temporary_files.h"
#include "platform/write_stop.h"

namespace vorn {

namespace {

std::atomic<int> g_signals_seen{0};

void StopHandler(int signal) {
    // The count is shared: SIGINT followed by SIGTERM is a second signal and ends the process by
    // SIGTERM.
    if (g_signals_seen.fetch_add(1) == 0) {
        RequestWriteStop(signal);
        return;
    }
    RemovePendingTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void CleanupHandler(int signal) {
    // After the cleanup the default action is restored before the raise; otherwise the signal
    // would only lead back here.
    RemovePendingTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void Install(int signal, void (*handler)(int)) {
#ifdef _WIN32
    // Windows has only the C signal(); it runs console stops on a thread of its own.
    ::signal(signal, handler);
#else
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restartable system calls that the signal interrupts go on afterwards instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
#endif
}

}  // namespace

void InstallGracefulStopSignals() {
    Install(SIGINT, StopHandler);
    Install(SIGTERM, StopHandler);
}

void RemoveTemporaryFilesOnSignals() {
#ifdef _WIN32
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK})
#else
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
#endif
        Install(signal, CleanupHandler);
}

void IgnoreBrokenPipes() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
#endif
}

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace vorn
