#pragma once

#include "platform/win32/win32_types.h"

// The engine's start and stop on the shell's window (defaults of events 13 and 14, and called by the
// game's answers to them). All engine calls go through ShellEngineCalls().

// Memory functions (event 30), EngineInit with a 4 MB resource arena, events 3, 9 and 4, EngineOpen on
// the window, event 15 (device and video mode), EngineStart, event 10 (image readers), the charset's
// vertex buffers, then the file-system manager with the file system "unc" on the current directory
// as the default. 1 on success; on a failure 0, with everything done so far undone in reverse order.
int ShellOpenEngine(HWND window);

// Charset buffers, texture dictionaries, file-system manager, then EngineStop, EngineClose, EngineTerm.
void ShellCloseEngine();
