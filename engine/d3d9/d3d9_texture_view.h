#pragma once
// Connects the driver to the core's textures: the bindings read a texture's raster and filter word
// through an installable access, and a written mipmapped raster has its lower levels made again by
// the texture module.

namespace ox {

void D3D9InstallTextureView();

}  // namespace ox
