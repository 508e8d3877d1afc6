#pragma once

#include "platform/win32/window_messages.h"

union SDL_Event;
struct SDL_KeyboardEvent;

// SDL events of the layer's windows become window messages on the queue:
// - window close: WM_CLOSE; focus gained and lost: WM_ACTIVATE (WA_ACTIVE, WA_INACTIVE);
// - size changed: WM_SIZE (SIZE_RESTORED or SIZE_MAXIMIZED, client width and height); minimised:
//   WM_SIZE (SIZE_MINIMIZED, 0, 0);
// - keys: WM_KEYDOWN and WM_KEYUP (WM_SYSKEYDOWN and WM_SYSKEYUP with Alt held or for F10), see
//   KeyMessageLParam; wParam is 0, since the program reads the scan code only;
// - mouse: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP with the client position and the MK_
//   flags; WM_MOUSEWHEEL with the delta in WHEEL_DELTA steps in the high word of wParam;
// - a drop of one or more files: one WM_DROPFILES, to a window that accepts files.
// SDL's own quit event is not translated: it only follows the last window's close.
namespace win32::detail {

// Takes every waiting SDL event and posts its messages (nothing while SDL video is not started).
void PumpSdlEvents();
// Posts the messages of one event.
void TranslateSdlEvent(const SDL_Event& event);
// Key message lParam: repeat count 1, the set-1 scan code in bits 16-23, the extended-key bit 24,
// Alt held in bit 29, the previous key state in bit 30 (set for a repeat and for a release), the
// transition state in bit 31 (set for a release).
LPARAM KeyMessageLParam(const SDL_KeyboardEvent& key);

}  // namespace win32::detail
