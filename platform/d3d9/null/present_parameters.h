#pragma once

#include "platform/d3d9/null/null_display.h"

namespace d3d9 {

// Checks presentation parameters against the adapter as device creation, Reset and additional swap
// chains do, and writes back what zeros left to the layer: a windowed back buffer of size 0 takes
// the window's client size (the desktop size without a window), format UNKNOWN the desktop format,
// count 0 one buffer. D3DERR_INVALIDCALL for parameters the adapter cannot honour: a windowed
// back-buffer format the desktop format does not accept, a full-screen mode it does not list,
// multisampling it lacks or without the discard swap effect, an automatic depth format it lacks.
HRESULT CompletePresentParameters(const NullAdapter& adapter, HWND focusWindow, D3DPRESENT_PARAMETERS* parameters);

}  // namespace d3d9
