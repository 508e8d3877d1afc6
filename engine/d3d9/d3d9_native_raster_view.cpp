/*
 * Translates the driver's own raster record into the smaller view that the state cache and the
 * bindings read, and installs the function that does it.
 */
#include "engine/d3d9/d3d9_native_raster_view.h"

#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/d3d9_raster_access.h"

namespace ox {

namespace {

// The bindings read the answer at once, so one record serves every call.
D3D9RasterView view;

// A sub-raster is described by its top raster; the next call overwrites the answer.
const D3D9RasterView* DescribeRaster(const Raster* raster)
{
    Raster* top = D3D9TopRaster(const_cast<Raster*>(raster));
    const D3D9NativeRaster* data = D3D9RasterData(top);
    const bool textured =
        top->type == kRasterTypeNormal || top->type == kRasterTypeTexture || top->type == kRasterTypeCameraTexture;
    // The other raster types keep a surface in object, or nothing, so casting theirs to a texture
    // would be wrong.
    view.texture = textured ? static_cast<IDirect3DBaseTexture9*>(data->object) : nullptr;
    view.paletteIndex = data->palette != nullptr ? static_cast<std::int32_t>(data->palette->number) : -1;
    view.hasAlpha = data->hasAlpha;
    view.cube = D3D9RasterDataIsCube(data) ? 1 : 0;
    view.face = static_cast<std::uint8_t>(data->cube >> 4);
    return &view;
}

}  // namespace

void D3D9InstallNativeRasterView()
{
    D3D9SetRasterViewAccess(&DescribeRaster);
}

}  // namespace ox
