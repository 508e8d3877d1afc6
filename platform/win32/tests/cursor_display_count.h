#pragma once

#include "platform/win32/cursor.h"

// The cursor's display count as the platform keeps it for the process, read without changing it: a show
// and a hide, whose second answer is the count as it stood.
namespace win32::testing {

inline int CursorDisplayCount()
{
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

}  // namespace win32::testing
