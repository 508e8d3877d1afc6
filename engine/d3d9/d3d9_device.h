#pragma once
// The driver's entry points: the device record the engine copies at open, its request handler, and
// the attach of the driver's own plug-ins.

#include "engine/core/device.h"

namespace ox {

// The driver's record template; the engine's open copies it through request 4.
const DeviceRecord* D3D9GetDeviceRecord();
// Every numbered request; 1 for success, 0 for refusal (codes 9, 18, 20, 21 and above 22 are refused).
int D3D9HandleDeviceRequest(std::int32_t request, void* out, void* in, std::int32_t argument);
// Attaches the driver's plug-ins during engine initialisation.
int D3D9RasterPluginAttach();
// What the program hands to EngineSetDriver.
const EngineDriver* D3D9GetEngineDriver();

}  // namespace ox
