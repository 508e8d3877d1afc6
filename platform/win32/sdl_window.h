#pragma once

#include "platform/win32/win32_types.h"

struct SDL_Window;

namespace win32 {

// The SDL window behind a window handle, for the layers that draw into it; null for a window kept in
// memory only or an unknown handle.
SDL_Window* SdlWindowFromHandle(HWND window);

}  // namespace win32
