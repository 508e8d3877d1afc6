#pragma once

#include "skel/shell_events.h"

// The shell's default answer to an event nobody else handled: 0 or 1 where the shell has a default,
// "not handled" where it has none.
EShellResult ShellDefaultEvent(EShellEvent event, void* argument);
