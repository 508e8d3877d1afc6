#pragma once

#include "platform/win32/multimedia_timer.h"
#include "platform/win32/win32_types.h"

#include <cstdint>

// The shell's one window record.
struct ShellWindow {
    HWND window;
    HINSTANCE instance;
    std::int32_t fullScreen;       // set from the configuration; 1 when a full-screen video mode was chosen
    float lastMouseX, lastMouseY;  // client coordinates of the last mouse move
};

// The shell's state (one static instance).
struct SShellState {
    ShellWindow windowRecord;
    ShellWindow* window;
    const char* title;
    std::int32_t clientWidth, clientHeight;  // requested client size
    std::int32_t quit;                       // set when event 21 passes the dispatcher; ends the loop
    std::int32_t engineRunning;              // from the end of event 13 until just before event 14
    std::int32_t windowActive;
    std::int32_t mousePositionSet;  // 0 until the first mouse move since start or since the position was set
    std::int32_t resizedByHandler;  // event 0's handler changed both dimensions
    std::int32_t engineOpen;        // the engine has been opened and not closed since
    TIMECAPS timerCapabilities;
};

SShellState& GetShellState();

// The shell's defaults (event 16's default, and called first by the game's answer to it): title
// "Oxmire Application", client size 0 × 0, quit flag cleared, all input-handler slots empty, the window
// record cleared and the timer resolution raised to its minimum period. Returns 1.
int ShellInitialise();
