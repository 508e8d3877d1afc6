#include "engine/d3d9/d3d9_texture_view.h"

#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_raster_access.h"
#include "engine/d3d9/d3d9_raster_lock.h"

namespace ox {

namespace {

Raster* RasterOfTexture(const Texture* texture)
{
    return texture->raster;
}

const D3D9TextureAccess kTextureAccess{&RasterOfTexture, &TextureGetFilterAddressing};

}  // namespace

void D3D9InstallTextureView()
{
    D3D9SetTextureAccess(&kTextureAccess);
    // Null image: the levels are made from the raster's own top level.
    D3D9SetMipmapGenerator([](Raster* raster) { TextureGenerateMipmaps(raster, nullptr); });
}

}  // namespace ox
