#pragma once

#include "skel/shell_events.h"

// The three input-handler slots: 0 keyboard, 1 mouse, 2 unused. The window procedure hands the key
// and mouse events to them instead of the dispatcher; an empty slot answers "not handled".
using ShellInputHandler = EShellResult (*)(EShellEvent event, void* argument);

// Installs a handler (null empties the slot); 1, or 0 for a slot other than 0, 1 or 2.
int ShellSetInputHandlers(int slot, ShellInputHandler handler);

// Passes an event to a slot.
EShellResult ShellCallInputHandler(int slot, EShellEvent event, void* argument);

// Empties all three slots.
void ShellClearInputHandlers();
