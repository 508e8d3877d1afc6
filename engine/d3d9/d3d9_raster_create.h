#pragma once
// Creating and destroying the device objects of rasters, by raster type, and their level count.

#include <cstdint>

#include "engine/core/raster.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// Standard function 4 (-, raster, creation flags): chooses the format and makes the device object.
int D3D9NativeRasterCreate(void* out, void* in, std::int32_t creationFlags);
// Standard function 5 (-, raster, -): unbinds the raster and releases its device objects.
int D3D9NativeRasterDestroy(void* out, void* in, std::int32_t argument);
// Standard function 8 (texture, raster, -): the raster becomes the texture's raster.
int D3D9NativeTextureSetRaster(void* out, void* in, std::int32_t argument);
// Standard function 28 (out level count, raster, -).
int D3D9RasterGetNumLevels(void* out, void* in, std::int32_t argument);

// A raster over a new texture of a device format (the DDS reader, native textures); null when the
// device cannot make it.
Raster* D3D9RasterCreateFromD3DFormat(std::int32_t width, std::int32_t height, D3DFORMAT format,
                                      std::int32_t creationFlags);
// A cube texture behind a square raster made without pixels; 0 for another shape or when the
// device refuses.
int D3D9RasterCreateCubeTexture(Raster* raster, D3DFORMAT format, UINT levels);

// The depth-stencil format a z-buffer gets on the device's depth-buffer depth.
D3DFORMAT D3D9ChooseDepthStencilFormat();
// The level-0 chain or one level, with the device's mip generation when the raster has it.
HRESULT D3D9CreateCameraTexture(Raster* raster, D3DFORMAT format, bool renderTarget);

}  // namespace ox
