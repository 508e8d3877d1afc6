#pragma once

#include "platform/d3d9/d3d9_interfaces.h"

// The layer in place of the platform's graphics interface. Direct3DCreate9 chooses the back end by the setting
// SKARNHOLM_VIDEO (video_back_end.h).

constexpr UINT D3D_SDK_VERSION = 31;

// Null when the SDK version is not the one this layer speaks.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
