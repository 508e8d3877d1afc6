#pragma once

#include "skel/shell_engine_calls.h"

// Device and video-mode selection (default of event 15): the engine's current sub-system, then the
// video mode that best fits the requested client size and full-screen flag. A full-screen mode takes
// its size as the client size and turns the window into a frameless pop-up; otherwise the window's
// client rectangle gives the client size. 1, or 0 when the engine refuses.
int ShellSelectDevice(HWND window);

// The mode chosen from a list: mode 0 (the windowed desktop mode) unless a later mode fits better:
// one of no smaller depth whose size lies between the best so far and the requested size, or one whose
// full-screen bit matches the request where the best's does not.
int ShellChooseVideoMode(const SShellVideoMode* modes, int count, int width, int height, bool fullScreen);
