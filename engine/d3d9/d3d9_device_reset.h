#pragma once
// Surviving a lost device: release the default-pool resources, reset the device with the kept
// presentation parameters, restore everything and run the restore callback.

namespace ox {

// Before a reset: bindings forgotten and unbound, swap-chain surfaces bound again, default-pool
// buffers and rasters released, free lists purged, then the release callback.
void D3D9ReleaseDefaultPoolResources();
// After a successful reset: 1 when the rasters and buffers were restored. The restore callback runs
// either way.
int D3D9RestoreDefaultPoolResources();

// 1 when the device is usable: either it was not lost, or it was reset and everything restored.
// A failed restore keeps the device lost for the driver, so that the next call tries again.
int D3D9RestoreDevice();
// The same, then begins the scene when it has not begun.
int D3D9RestoreDeviceAndBeginScene();

}  // namespace ox
