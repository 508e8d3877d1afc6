#pragma once
// Lets the state cache and the bindings, which read rasters through an installable access
// function, see the device object and palette of the driver's native raster data.

namespace ox {

// Installs the access function that describes native rasters to the bindings.
void D3D9InstallNativeRasterView();

}  // namespace ox
