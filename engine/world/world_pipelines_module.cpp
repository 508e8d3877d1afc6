/*
 * Registers the world pipelines' data and places a restore callback in the device's single
 * callback slot, keeping whichever callback it found there so that a device restore runs that one
 * first and then marks each listed dynamic geometry as wholly locked.
 */
#include "engine/world/world_pipelines_module.h"

#include "engine/core/engine.h"
#include "engine/d3d9/d3d9_device_services.h"
#include "engine/world/all_in_one.h"
#include "engine/world/dynamic_geometry.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

D3D9DeviceCallback chainedRestore = nullptr;

void LockWhole(Geometry* geometry)
{
    geometry->lockFlags = kGeometryLockAll;
}

}  // namespace

bool WorldPipelinesModuleAttach()
{
    // The results go into separate variables, so a failed registration does not skip the ones
    // after it.
    const bool lights = LightDriverDataAttach();
    const bool module = EngineRegisterPlugin(0, kPluginIdWorldPipelines, nullptr, nullptr) >= 0;
    const bool words = DynamicPartsAttach();
    // Own vertex buffers lose their contents in a reset; the next draw refills them.
    if (D3D9GetDeviceRestoreCallback() != &WorldPipelinesRestoreDevice) {
        // The test above keeps a repeated attach from saving the hook as its own predecessor,
        // which would recurse without end.
        chainedRestore = D3D9GetDeviceRestoreCallback();
        D3D9SetDeviceRestoreCallback(&WorldPipelinesRestoreDevice);
    }
    return lights && module && words;
}

void WorldPipelinesRestoreDevice()
{
    if (chainedRestore) {
        chainedRestore();
    }
    DynamicGeometryListForAll(&LockWhole);
}

}  // namespace ox
