#pragma once
// What the device offers for rasters: the format checks, the texture size it accepts, and the
// engine format word a raster of each type really gets.

#include <cstdint>

#include "engine/core/raster.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// True when the device takes the format for that use on the current adapter format.
bool D3D9CheckDepthStencilFormat(D3DFORMAT format);
bool D3D9CheckTextureFormat(D3DFORMAT format);
bool D3D9CheckRenderTargetFormat(D3DFORMAT format);
bool D3D9CheckDepthTextureFormat(D3DFORMAT format);
bool D3D9CheckCubeTextureFormat(D3DFORMAT format);
bool D3D9CheckRenderTargetCubeFormat(D3DFORMAT format);
// Only an exact success counts: a format the device takes without generating its levels is no.
bool D3D9CheckAutoMipmapFormat(D3DFORMAT format);
bool D3D9CheckAutoMipmapRenderTargetFormat(D3DFORMAT format);
bool D3D9CheckAutoMipmapCubeFormat(D3DFORMAT format);
bool D3D9CheckAutoMipmapRenderTargetCubeFormat(D3DFORMAT format);

// What the rasters read of the running device.
std::int32_t D3D9DisplayDepth();
// 16 or 32 by the automatic depth-stencil format; 0 without one.
std::int32_t D3D9DepthBufferDepth();
D3DFORMAT D3D9BackBufferFormat();
bool D3D9PaletteHasAlpha();
// The device window's client size; the back buffer's size when there is no window.
void D3D9ClientSize(std::int32_t* width, std::int32_t* height);

// Clamps to the device's largest texture and rounds down to what its texture capabilities accept.
void D3D9AdjustTextureSize(std::int32_t* width, std::int32_t* height, std::int32_t formatWordWithType);
// The format word a raster of the type gets for the requested creation flags; a type without one
// (3, above 5) or a pixel format the type cannot take is error 0x8000000D and answers the request.
std::int32_t D3D9RasterChooseFormat(std::int32_t type, std::int32_t creationFlags);
// Type, flags, format byte and depth of a raster description from creation flags with a chosen word.
void D3D9RasterSetFormat(Raster* raster, std::int32_t creationFlags);

}  // namespace ox
