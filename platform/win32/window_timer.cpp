/*
 * Keeps the timers of all windows in one list and works by polling: nothing fires by itself. A
 * caller asks how long it may wait, then takes due timers one at a time, and taking one also
 * rearms it.
 */
#include "platform/win32/window_timer.h"

#include "platform/win32/performance_counter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <vector>

namespace {

struct WindowTimer {
    HWND window;
    UINT_PTR id;
    std::int64_t period;
    std::int64_t due;
};

std::vector<WindowTimer> g_timers;

}  // namespace

namespace win32::detail {

std::int64_t TimerClockMilliseconds()
{
    LARGE_INTEGER frequency{}, count{};
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart <= 0) {
        return 0;
    }
    // At 10,000,000 counts a second the divisor is 10,000, so 25,000,000 counts give 2500. The
    // lower bound of 1 prevents division by zero for a slow counter.
    return count.QuadPart / (frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1);
}

bool TakeDueTimer(HWND filter, HWND* window, UINT_PTR* id)
{
    const std::int64_t now = TimerClockMilliseconds();
    for (WindowTimer& timer : g_timers) {
        if (timer.due > now || (filter && timer.window != filter)) {
            continue;
        }
        // Counted from now, not from the missed time: due at 1000 with period 100 and taken at
        // 1350, it is next due at 1450.
        timer.due = now + timer.period;
        *window = timer.window;
        *id = timer.id;
        return true;
    }
    return false;
}

std::int64_t MillisecondsToNextTimer()
{
    if (g_timers.empty()) {
        return -1;
    }
    const std::int64_t now = TimerClockMilliseconds();
    std::int64_t next = g_timers.front().due;
    for (const WindowTimer& timer : g_timers) {
        next = std::min(next, timer.due);
    }
    // An overdue timer gives 0, so a negative result can only mean that there are no timers.
    return std::max<std::int64_t>(0, next - now);
}

void KillWindowTimers(HWND window)
{
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [window](const WindowTimer& timer) { return timer.window == window; }),
                   g_timers.end());
}

}  // namespace win32::detail

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure)
{
    if (!IsWindow(window) || procedure) {
        return 0;
    }
    // Keeps window and id unique in the list, which is why KillTimer can stop at the first match.
    KillTimer(window, id);
    // A period of 0 would leave the timer due again at once.
    const std::int64_t period = std::max<std::int64_t>(1, milliseconds);
    g_timers.push_back(WindowTimer{window, id, period, win32::detail::TimerClockMilliseconds() + period});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    const auto found = std::find_if(g_timers.begin(), g_timers.end(), [window, id](const WindowTimer& timer) {
        return timer.window == window && timer.id == id;
    });
    if (found == g_timers.end()) {
        return FALSE;
    }
    g_timers.erase(found);
    return TRUE;
}
