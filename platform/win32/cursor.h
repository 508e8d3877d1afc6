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
