#pragma once

#include "platform/win32/win32_types.h"

// The cursor's place on the screen. An SDL window is where SDL has it, and the cursor is moved by a
// global warp; with windows kept in memory (SKARNHOLM_VIDEO=null) the window's own position counts and
// the cursor is a point kept here, so that what SetCursorPos placed GetCursorPos reads back.

// Adds the window's screen position to the point; FALSE for an unknown window or no point.
BOOL ClientToScreen(HWND window, POINT* point);

// FALSE when the cursor cannot be moved (no video system started for SDL windows).
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
