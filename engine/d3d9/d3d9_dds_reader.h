#pragma once
// Reading ".dds" files into native rasters: level by level into a managed device texture (cube maps
// face by face), or, when the device cannot hold the format or its size, the top level decoded in
// software with the levels made by the driver.

#include <cstdint>

#include "engine/core/raster.h"
#include "engine/core/stream.h"
#include "engine/core/texture.h"

namespace ox {

// The file of the name plus ".dds" along the image search path, as a texture; null with error 22
// when no file exists, null when the file is refused.
Texture* D3D9TextureReadDDS(const char* name);
// A new texture raster from the open stream, or null with a read error (a broken or truncated file)
// or an unsupported-format error.
Raster* D3D9DDSReadStream(Stream* stream);
// 1 when the raster holds block-compressed levels.
int D3D9RasterIsCompressed(const Raster* raster);

}  // namespace ox
