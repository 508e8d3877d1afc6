#pragma once
// What the world fuzz targets do with whatever they read: draw it on the null device through the
// all-in-one pipelines (building or taking the instanced records), write it back and destroy it.

#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_device_state.h"
#include "engine/world/atomic.h"
#include "engine/world/fuzz/world_fuzz_write_back.h"
#include "engine/world/world.h"

namespace fuzz {

inline ox::WorldSector* DrawSector(ox::WorldSector* sector, void*)
{
    ox::WorldSectorRenderDefault(sector);
    return sector;
}

// Draws between a begun and an ended scene, with the world current as a camera would make it.
template <typename Draw> void InScene(ox::World* world, Draw draw)
{
    if (!ox::d3d9Device.device) {
        return;
    }
    ox::engineInstance->currentWorld = world;
    ox::d3d9Device.device->BeginScene();
    draw();
    ox::d3d9Device.device->EndScene();
    ox::engineInstance->currentWorld = nullptr;
}

inline void DrawWriteAndDestroy(ox::World* world)
{
    InScene(world, [world] { ox::WorldForAllSectors(world, &DrawSector, nullptr); });
    WriteBack([world](ox::Stream* stream) { ox::WorldStreamWrite(world, stream); });
    ox::WorldDestroy(world);
}

}  // namespace fuzz
