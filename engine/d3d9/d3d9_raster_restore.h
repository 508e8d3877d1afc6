#pragma once
// The rasters' side of a device reset: default-pool objects released before it and made again,
// with palettes sent again, after it.

namespace ox {

void D3D9NativeRasterReleaseDefaultPool();
// 0 when any raster could not be made again; the others are restored all the same.
int D3D9NativeRasterRestoreAll();

}  // namespace ox
