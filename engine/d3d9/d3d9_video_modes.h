#pragma once
// The adapter's display modes as one list (the windowed desktop first, then the full-screen modes
// of three formats without repeats), the choice of a mode and the multisampling it allows.

#include <cstdint>

#include "engine/core/device.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// Sum of the adapter's mode counts over R5G6B5, X8R8G8B8 and A2R10G10B10.
std::int32_t D3D9CountAdapterModes(UINT adapter);
// Builds the list when it is missing; 0 when it cannot be allocated.
int D3D9EnsureModeList();
int D3D9BuildModeList();
void D3D9FreeModeList();

// The largest multisample type and non-maskable quality count for the chosen mode.
void D3D9SurveyMultiSampling();

// The raster format word of a display format (0x0500 for A8R8G8B8...), 0 for others.
std::int32_t D3D9RasterFormatWord(D3DFORMAT format);

// Requests 5, 6, 7 and 16.
int D3D9GetNumVideoModes(std::int32_t* count);
int D3D9GetVideoModeInfo(VideoMode* mode, std::int32_t index);
int D3D9UseVideoMode(std::int32_t index);
int D3D9SelectAdapter(std::int32_t index);

}  // namespace ox
