#pragma once

#include "platform/win32/win32_types.h"

// The main window's procedure: turns window messages into application events (through the
// dispatcher) and input events (through the input-handler slots).
LRESULT ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
