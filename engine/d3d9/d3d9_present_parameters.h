#pragma once
// The presentation parameters for the chosen mode: back-buffer format, depth-stencil format,
// swap effect and multisampling, each falling back to what the adapter accepts.

#include "platform/d3d9/d3d9.h"

namespace ox {

struct D3D9VideoMode;

// Fills the parameters for the mode on a desktop of the given format and records whether the
// depth format has stencil. The window is asked for its size when windowed.
void D3D9SetupPresentParameters(const D3D9VideoMode& mode, D3DFORMAT desktopFormat, D3DPRESENT_PARAMETERS* parameters);

}  // namespace ox
