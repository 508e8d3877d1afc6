#pragma once

#include "skel/shell_events.h"

// Every application event goes through ShellDispatchEvent, which asks in this order and stops at the
// first answer other than "not handled": the platform handler (it fills the platform's memory
// functions on event 30 and still answers "not handled"), the game's handler, then the shell's
// default. Event 21 sets the quit flag after the game's handler was asked, whatever the answers.

using ShellEventHandler = EShellResult (*)(EShellEvent event, void* argument);

EShellResult ShellDispatchEvent(EShellEvent event, void* argument);

// Installs the game's handler (null: none, every event goes on to the default).
void ShellSetGameEventHandler(ShellEventHandler handler);
