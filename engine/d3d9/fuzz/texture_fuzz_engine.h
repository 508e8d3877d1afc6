#pragma once

// The engine the texture fuzz targets read through: the driver on the null back end, as the null
// display stands when it is called, with its native rasters and native textures and the texture
// module open. The device takes textures of at most 256 texels a side: the targets write what they
// read back to memory streams, which grow by 512 bytes at a time, and a picture of some thousand
// texels a side would make one input take minutes without reaching anything a small one does not.

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/engine_modules.h"
#include "engine/core/texture.h"
#include "engine/d3d9/d3d9_device.h"
#include "engine/d3d9/d3d9_native_raster.h"
#include "engine/d3d9/tests/d3d9_native_slots.h"
#include "platform/d3d9/null/null_display.h"

namespace fuzz {

// Plug-ins a caller needs beside the textures are registered by the function given, before the
// engine opens.
inline bool StartTextureEngine(void (*registerPlugins)() = nullptr)
{
    constexpr DWORD kLargestSide = 256;
    d3d9::NullAdapter& adapter = d3d9::MutableNullDisplay().adapters.at(0);
    adapter.caps.MaxTextureWidth = kLargestSide;
    adapter.caps.MaxTextureHeight = kLargestSide;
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
    if (registerPlugins) {
        registerPlugins();
    }
    ox::EngineOpenParams params{nullptr};
    if (!ox::EngineOpen(&params)) {
        return false;
    }
    ox::testing::InstallNativeSlots();
    return ox::EngineStart() != 0;
}

}  // namespace fuzz
