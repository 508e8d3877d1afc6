#pragma once
// The 2D toolkit on a small camera over the engine of the fuzz targets, world plug-ins attached.

#include "engine/core/camera.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/core/raster.h"
#include "engine/toolkit2d/toolkit2d.h"
#include "engine/world/world_plugin.h"

namespace fuzz {

inline void RegisterWorldPlugins()
{
    ox::WorldPluginAttach();
}

inline bool OpenToolkit2D()
{
    if (!StartEngine(RegisterWorldPlugins)) {
        return false;
    }
    ox::Camera* camera = ox::CameraCreate();
    if (camera == nullptr) {
        return false;
    }
    camera->frameBuffer = ox::RasterCreate(320, 240, 0, ox::kRasterTypeNormal);
    return camera->frameBuffer != nullptr && ox::Toolkit2DOpen(camera) == 1;
}

}  // namespace fuzz
