#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/null/ref_counted.h"

namespace d3d9 {

// A device of the display tests on the window: an X8R8G8B8 back buffer of the size with a D24S8
// depth buffer, hardware vertex processing; null when the back end refuses it.
Ref<IDirect3DDevice9> CreateGlTestDevice(IDirect3D9* direct3d, HWND window, UINT width, UINT height, bool windowed);

// The test windows' procedure: every message goes to the default one.
LRESULT QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace d3d9
