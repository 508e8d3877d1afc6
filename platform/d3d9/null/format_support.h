#pragma once

#include "platform/d3d9/null/null_display.h"

namespace d3d9 {

// The answers of the format checks, from an adapter's description. Device creation asks the same
// questions, so a resource the checks refuse cannot be made either.

bool IsDisplayFormat(const NullAdapter& adapter, D3DFORMAT format);
// D3D_OK, D3DOK_NOAUTOGEN (usable, but its mip levels are not generated), D3DERR_NOTAVAILABLE, or
// D3DERR_INVALIDCALL for an adapter format the adapter never displays.
HRESULT CheckFormatSupport(const NullAdapter& adapter, D3DFORMAT adapterFormat, DWORD usage,
                           D3DRESOURCETYPE resourceType, D3DFORMAT format);
HRESULT CheckBackBufferFormat(const NullAdapter& adapter, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat);
HRESULT CheckMultiSample(const NullAdapter& adapter, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels);
HRESULT CheckDepthStencilFormatMatch(const NullAdapter& adapter, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                     D3DFORMAT depthStencilFormat);

}  // namespace d3d9
