#pragma once

#include "platform/win32/win32_types.h"

// TRUE while a debugger (any tracer) is attached to the process, as the system's status of the process
// tells it.
BOOL IsDebuggerPresent();
