#pragma once
// The program's entry point run inside a test process, which may run it several times.

#include "platform/win32/tests/message_queue_drain.h"
#include "skel/shell_main.h"

namespace gd {

// WinMain as a fresh process runs it: on an empty message queue. A run whose window was closed leaves
// a quit message behind (the close and the destroy each post one), which would end the next run at its
// first message.
inline int RunEntryPointAsAFreshProcess()
{
    win32::testing::DrainQueue();
    return WinMain(nullptr, nullptr, nullptr, 0);
}

}  // namespace gd
