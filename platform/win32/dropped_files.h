#pragma once

#include "platform/win32/win32_types.h"

#include <string>
#include <vector>

// Files dropped on a window arrive as one WM_DROPFILES whose wParam is the drop's handle. Names are
// the platform's full paths.

// Marks whether the window accepts dropped files; drops on other windows are ignored.
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the name's length without the terminator when
// buffer is null, else the characters copied (at most size - 1, then a terminator); 0 for a bad index.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// Frees the drop.
void DragFinish(HDROP drop);

namespace win32 {

// A drop holding these names, freed by DragFinish.
HDROP MakeDrop(const std::vector<std::string>& names);

}  // namespace win32
