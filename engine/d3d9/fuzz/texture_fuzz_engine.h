#pragma once

// The engine the texture fuzz targets read through: the driver on the null back end, as the null
// display stands when it is called, with its native rasters and native textures and the texture
// module open.

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/engine_modules.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/tests/d3d9_native_slots.h"

namespace fuzz {

inline bool StartTextureEngine()
{
    ::setenv("SKARNHOLM_VIDEO", "null", 1);
    ox::EngineSetDriver(ox::D3D9GetEngineDriver());
    if (!ox::EngineInit(nullptr, 0, 0x400000)) {
        return false;
    }
    if (ox::RasterGetPluginOffset(ox::kPluginIdDriverRasters) < 0 && ox::D3D9NativeRasterPluginAttach() == 0) {
        return false;
    }
    if (ox::EngineGetPluginOffset(ox::kPluginIdTextures) < 0 &&
        ox::EngineRegisterPlugin(sizeof(ox::TextureModule), ox::kPluginIdTextures, &ox::TextureModuleOpen,
                                 &ox::TextureModuleClose) < 0) {
        return false;
    }
    ox::EngineOpenParams params{nullptr};
    if (!ox::EngineOpen(&params)) {
        return false;
    }
    ox::testing::InstallNativeSlots();
    return ox::EngineStart() != 0;
}

}  // namespace fuzz
