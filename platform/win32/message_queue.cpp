/*
 * Keeps posted messages in one deque and hands them out oldest first. Each peek or wait first
 * turns a termination request and the waiting SDL events into queue entries. A peek then searches
 * the deque with the caller's filter and asks the timers only when nothing matches. Dispatching
 * passes a message on to its window through SendMessageA.
 */
#include "platform/win32/message_queue.h"

#include "platform/win32/sdl_event_translation.h"
#include "platform/win32/termination_signals.h"
#include "platform/win32/window.h"
#include "platform/win32/window_registry.h"
#include "platform/win32/window_timer.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <time.h>

namespace {

// The longest WaitMessage sleeps before it looks for a termination signal again.
constexpr std::int64_t kWaitSliceMilliseconds = 10;

// Nothing locks the deque, so posting, peeking and discarding belong on one thread.
std::deque<MSG> g_queue;

// With a window given, thread messages (null hwnd) do not match, so WM_QUIT is found only by a
// peek with a null window.
bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window && message.hwnd != window) {
        return false;
    }
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

void DeliverTerminationRequest()
{
    if (!win32::detail::TakeTerminationRequest()) {
        return;
    }
    // The request is already cleared here; without a window to close it must be put back, or the
    // signal would be lost.
    const std::vector<HWND> windows = win32::detail::AllWindows();
    if (windows.empty()) {
        win32::detail::RestoreTerminationRequest();
        return;
    }
    for (HWND window : windows) {
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

void TakeEverythingWaiting()
{
    DeliverTerminationRequest();
    win32::detail::PumpSdlEvents();
}

void SleepMilliseconds(std::int64_t milliseconds)
{
    const timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

}  // namespace

namespace win32::detail {

void DiscardWindowMessages(HWND window)
{
    g_queue.erase(
        std::remove_if(g_queue.begin(), g_queue.end(), [window](const MSG& message) { return message.hwnd == window; }),
        g_queue.end());
}

}  // namespace win32::detail

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT options)
{
    if (!message) {
        return FALSE;
    }
    TakeEverythingWaiting();
    const auto found = std::find_if(g_queue.begin(), g_queue.end(),
                                    [&](const MSG& queued) { return Matches(queued, window, first, last); });
    if (found != g_queue.end()) {
        *message = *found;
        if (options & PM_REMOVE) {
            g_queue.erase(found);
        }
        return TRUE;
    }
    // A due timer is taken only if the filter admits WM_TIMER; a peek for key messages alone
    // leaves it for a later call.
    const bool timersWanted = (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
    HWND timerWindow = nullptr;
    UINT_PTR timerId = 0;
    if (!timersWanted || !win32::detail::TakeDueTimer(window, &timerWindow, &timerId)) {
        return FALSE;
    }
    *message = MSG{timerWindow, WM_TIMER, timerId, 0, static_cast<DWORD>(win32::detail::TimerClockMilliseconds()),
                   POINT{0, 0}};
    // TakeDueTimer has already handed the timer out, so a peek that does not remove stores the
    // message at the front, where the next matching call finds it.
    if (!(options & PM_REMOVE)) {
        g_queue.push_front(*message);
    }
    return TRUE;
}

BOOL WaitMessage()
{
    for (;;) {
        TakeEverythingWaiting();
        const std::int64_t toNextTimer = win32::detail::MillisecondsToNextTimer();
        if (!g_queue.empty() || toNextTimer == 0) {
            return TRUE;
        }
        // A negative time means no timer is running. With 250 ms to go the wait is 10 ms, with 3
        // ms to go it is 3.
        const std::int64_t wait =
            toNextTimer < 0 ? kWaitSliceMilliseconds : std::min(toNextTimer, kWaitSliceMilliseconds);
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            // The null event leaves what arrived in SDL's own queue, for the next round of the
            // loop to translate.
            SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
        } else {
            SleepMilliseconds(wait);
        }
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message || !IsWindow(message->hwnd)) {
        return 0;
    }
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !IsWindow(window)) {
        return FALSE;
    }
    g_queue.push_back(
        MSG{window, message, wParam, lParam, static_cast<DWORD>(win32::detail::TimerClockMilliseconds()), POINT{0, 0}});
    return TRUE;
}

// Goes to the back of the queue, so an unfiltered peek returns the messages posted earlier first.
void PostQuitMessage(int exitCode)
{
    PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}
