#pragma once

#include "platform/win32/win32_types.h"

// Mouse capture (the window keeps the mouse while a button is held outside it), cursor clipping and
// the cursor's visibility.

// Returns the window that had the capture before.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Keeps the cursor inside a rectangle of screen coordinates over a window; null frees it.
BOOL ClipCursor(const RECT* rect);

// Shows or hides the cursor over the windows; returns the display count as the platform keeps it
// (0 or more shown, below 0 hidden).
int ShowCursor(BOOL show);

// The mouse of the platform this layer stands in for reports motion that no screen edge bounds. Here the
// mouse is captured in relative mode exactly while the cursor is hidden and a window of the program has
// the keyboard focus: showing the cursor (the menus) or losing the focus lets the pointer go, and
// hiding it again over the focused window takes it back.
namespace win32 {

// Captures or releases the mouse as the cursor's visibility and the focus now ask; called wherever
// either changes.
void UpdateMouseCapture();
// Lets the pointer go for a while whatever the cursor's state (a message box, a placed cursor); the next
// UpdateMouseCapture takes it back.
void ReleaseMouseCapture();

}  // namespace win32
