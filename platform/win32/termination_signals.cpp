/*
 * Records SIGINT and SIGTERM in a flag that ordinary code takes later, so the handler itself does
 * almost nothing.
 */
#include "platform/win32/termination_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_requested = 0;

void OnTerminationSignal(int)
{
    g_requested = 1;
}

}  // namespace

namespace win32 {

void InstallTerminationSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores a signal's default action on delivery, so the same signal again ends
    // the process.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

namespace detail {

bool TakeTerminationRequest()
{
    if (!g_requested) {
        return false;
    }
    g_requested = 0;
    return true;
}

void RestoreTerminationRequest()
{
    g_requested = 1;
}

}  // namespace detail
}  // namespace win32
