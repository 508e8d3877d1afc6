#pragma once

#include "platform/win32/window_messages.h"

// The program's one message queue. Messages come from PostMessageA, from the SDL events of the
// layer's windows (SdlEventTranslation), from due window timers (generated, as on the platform, only
// when nothing else waits) and from a termination signal (WM_CLOSE to every window). It works without
// a video device: tests post messages and read them back.

// hwnd null takes messages of every window and thread messages; first and last 0 take every message.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT options);
// Returns once a message waits (a posted one, an SDL event, a due timer or a termination signal).
BOOL WaitMessage();
// Character messages are not made: nothing in the program reads them. Always FALSE.
BOOL TranslateMessage(const MSG* message);
// Calls the window procedure of the message's window; 0 for a message without a live window.
LRESULT DispatchMessageA(const MSG* message);

// FALSE for a window handle that is not null and no live window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT with the exit code as wParam.
void PostQuitMessage(int exitCode);

namespace win32::detail {

// Drops the queued messages of a window that is being destroyed.
void DiscardWindowMessages(HWND window);

}  // namespace win32::detail
