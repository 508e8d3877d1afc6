#pragma once

#include <cstdint>

namespace ox {

// The engine's own modules, each an engine plug-in with an area in the instance.
enum CorePluginId : std::uint32_t {
    kPluginIdVectors = 0x401,
    kPluginIdMatrices = 0x402,
    kPluginIdFrames = 0x403,
    kPluginIdStreams = 0x404,
    kPluginIdCameras = 0x405,
    kPluginIdImages = 0x406,
    kPluginIdRasters = 0x407,
    kPluginIdTextures = 0x408,
    kPluginIdPipelines = 0x409,
    kPluginIdImmediate3D = 0x40A,
    kPluginIdResourcesArena = 0x40B,
    kPluginIdDriverRasters = 0x40C,
    kPluginIdOsServices = 0x40D,
    kPluginIdErrors = 0x40F,
    kPluginIdChunkGroups = 0x412,
};

// Registers the core modules in their fixed order; false when one registration failed.
bool EngineRegisterCoreModules();

}  // namespace ox
