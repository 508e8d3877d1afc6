#pragma once

#include "platform/win32/win32_types.h"

// Window timers: a due timer makes one WM_TIMER (wParam the id) when the queue is otherwise empty,
// however many periods have passed; the next one is due a full period later. Time is read from the
// high-resolution counter, so tests that install a counter clock control it.

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// Starts or restarts the window's timer of that id; returns the id, or 0 for an unknown window or a
// timer procedure (not supported: the program's timers reach the window procedure).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace win32::detail {

// Milliseconds of the counter clock.
std::int64_t TimerClockMilliseconds();
// A due timer of the window (of any window for null) as (window, id), rearmed a period after now;
// false when none is due.
bool TakeDueTimer(HWND filter, HWND* window, UINT_PTR* id);
// Milliseconds until the next timer is due (0 when one is due), or -1 without timers.
std::int64_t MillisecondsToNextTimer();
void KillWindowTimers(HWND window);

}  // namespace win32::detail
