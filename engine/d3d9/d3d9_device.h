#pragma once

#include "engine/core/device.h"

namespace ox {

// The driver's record template; the engine's open copies it through request 4.
const DeviceRecord* D3D9GetDeviceRecord();
int D3D9HandleDeviceRequest(std::int32_t request, void* out, void* in, std::int32_t argument);
// Attaches the driver's plug-ins during engine initialisation.
int D3D9RasterPluginAttach();
// What the program hands to EngineSetDriver.
const EngineDriver* D3D9GetEngineDriver();

}  // namespace ox
