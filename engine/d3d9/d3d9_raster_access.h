#pragma once
// How the render-state cache and the stage bindings reach rasters and textures: through access
// functions that are installed, not called directly, so that their tests can hand them records of
// their own. At start the driver installs the native raster view and the texture view; with no
// raster access installed a raster has no device texture and no alpha, and with no texture access
// a texture has no raster.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Raster;
struct Texture;

// What the cache and the bindings read of a raster's device object.
struct D3D9RasterView {
    IDirect3DBaseTexture9* texture;
    std::int32_t paletteIndex;  // -1: no palette
    std::uint8_t hasAlpha;
    std::uint8_t cube;
    std::uint8_t face;  // the cube face a render target draws into
};

struct D3D9TextureAccess {
    Raster* (*raster)(const Texture* texture);
    // Bits 0-7 the filter mode, 8-11 addressing U, 12-15 addressing V.
    std::uint32_t (*filterAddressing)(const Texture* texture);
};

// Null removes the installed function.
void D3D9SetRasterViewAccess(const D3D9RasterView* (*access)(const Raster* raster));
// Null for a null raster or when no access is installed.
const D3D9RasterView* D3D9GetRasterView(const Raster* raster);
// Null puts back the access under which a texture has no raster.
void D3D9SetTextureAccess(const D3D9TextureAccess* access);
const D3D9TextureAccess* D3D9GetTextureAccess();

}  // namespace ox
