#pragma once
// Emptying the thread's message queue between tests.

#include "platform/win32/message_queue.h"

namespace win32::testing {

// Drops every message waiting in the queue, undispatched.
inline void DrainQueue()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace win32::testing
