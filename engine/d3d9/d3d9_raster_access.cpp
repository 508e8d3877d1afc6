/*
 * Keeps the installed raster function and texture table, and guards raster lookups against a null
 * raster or function.
 */
#include "engine/d3d9/d3d9_raster_access.h"

namespace ox {

namespace {

const D3D9RasterView* (*rasterAccess)(const Raster*) = nullptr;

Raster* NoRaster(const Texture*)
{
    return nullptr;
}

std::uint32_t NoFilterAddressing(const Texture*)
{
    return 0;
}

constexpr D3D9TextureAccess kNoTextureAccess{&NoRaster, &NoFilterAddressing};
// Never null, since removal puts the default table back, so users need not test it. The table is
// held by pointer and must outlive its installation.
const D3D9TextureAccess* textureAccess = &kNoTextureAccess;

}  // namespace

void D3D9SetRasterViewAccess(const D3D9RasterView* (*access)(const Raster* raster))
{
    rasterAccess = access;
}

const D3D9RasterView* D3D9GetRasterView(const Raster* raster)
{
    return raster != nullptr && rasterAccess != nullptr ? rasterAccess(raster) : nullptr;
}

void D3D9SetTextureAccess(const D3D9TextureAccess* access)
{
    textureAccess = access != nullptr ? access : &kNoTextureAccess;
}

const D3D9TextureAccess* D3D9GetTextureAccess()
{
    return textureAccess;
}

}  // namespace ox
