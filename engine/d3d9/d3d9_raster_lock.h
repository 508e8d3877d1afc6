#pragma once
// Locking a raster's mip level (or cube face) and its palette, sub-rasters and the current raster
// context.

#include <cstdint>

#include "engine/core/raster.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

// Standard function 15 (out pixel pointer, raster, lock flags + 256 x level).
int D3D9NativeRasterLock(void* out, void* in, std::int32_t flags);
// Standard function 16 (-, raster, -).
int D3D9NativeRasterUnlock(void* out, void* in, std::int32_t argument);
// Standard functions 23 and 24 (out palette pointer / -, raster, lock flags / -).
int D3D9NativeRasterLockPalette(void* out, void* in, std::int32_t flags);
int D3D9NativeRasterUnlockPalette(void* out, void* in, std::int32_t argument);
// Standard function 12 (sub-raster, parent, -).
int D3D9NativeRasterSubRaster(void* out, void* in, std::int32_t argument);
// Standard function 11 (-, raster, -).
int D3D9NativeSetRasterContext(void* out, void* in, std::int32_t argument);
Raster* D3D9RasterContext();
// The surface a top raster's pixels live in at a level: the swap-chain or device back buffer for a
// camera raster, else the texture's level (current face of a cube); a reference for the caller.
IDirect3DSurface9* D3D9RasterTargetSurface(Raster* top, UINT level);

// Where an unlock after a write asks the core to make the mip levels again; records the request
// until the texture module provides the generation.
using D3D9MipmapGenerator = void (*)(Raster* topRaster);
void D3D9SetMipmapGenerator(D3D9MipmapGenerator generator);

}  // namespace ox
