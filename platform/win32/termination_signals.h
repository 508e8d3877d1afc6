#pragma once

// SIGINT and SIGTERM become WM_CLOSE to every window, delivered by the message queue, so the program
// shuts down in its normal order. A second signal ends the program at once, in case shutting down
// hangs. Until a window exists the request waits.
namespace win32 {

void InstallTerminationSignalHandlers();

namespace detail {

// True once a signal arrived since the last call that returned true.
bool TakeTerminationRequest();
// Puts a request taken while no window existed back.
void RestoreTerminationRequest();

}  // namespace detail
}  // namespace win32
