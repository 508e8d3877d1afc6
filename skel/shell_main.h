#pragma once

#include "platform/win32/win32_types.h"

// The program's start-up, message loop and shut-down; its result is the exit code. Event 16, the
// window class, event 28 per argument, the window, event 13, then (engine running) event 1 per
// argument, event 0 with the client size, the window shown, the message loop; then event 14, the
// window destroyed, event 17. A failing event 16, class or window ends with 0 at once; a failing
// event 13 closes an engine left open, destroys the window, raises event 17 and ends with 0.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);

// The main window's class "OxAppClass" with ShellWindowProc.
bool ShellRegisterWindowClass(HINSTANCE instance);
// The main window: caption and system menu, the requested client size, the current title.
HWND ShellCreateWindow(HINSTANCE instance);
// Pumps messages until a quit message (its code is the result) or the quit flag (0). An inactive
// window waits for messages; an active one raises event 18 whenever none waits.
int ShellRunMessageLoop();
// Handles the messages that wait, raising no frame: the game's long steps keep the window answering.
// False once the program is to close (a quit message, or the quit flag); the message loop then ends
// normally.
bool ShellPumpMessages();
