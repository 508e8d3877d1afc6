#pragma once
// The plug-in ids, chunk types and error codes of the scene-object modules.

#include <cstdint>

namespace ox {

enum WorldPluginId : std::uint32_t {
    kPluginIdGroupLink = 0x10,
    kPluginIdRenderTag = 0x1F,
    kPluginIdMaterials = 0x501,
    kPluginIdMeshes = 0x502,
    kPluginIdGeometry = 0x503,
    kPluginIdAtomics = 0x504,
    kPluginIdLights = 0x505,
    kPluginIdWorlds = 0x507,
    kPluginIdWorldObjects = 0x509,
    kPluginIdWorldSectors = 0x50A,
    kPluginIdBinWorld = 0x50B,
    kPluginIdBinMesh = 0x50E,
    kPluginIdWorldPipelines = 0x50F,
    kPluginIdNativeData = 0x510,
};

enum WorldChunkType : std::uint32_t {
    kChunkMaterial = 7,
    kChunkAtomicSector = 9,
    kChunkPlaneSector = 0xA,
    kChunkWorld = 0xB,
    kChunkMaterialList = 8,
    kChunkGeometry = 0xF,
    kChunkAtomicGroup = 0x10,
    kChunkLight = 0x12,
    kChunkAtomic = 0x14,
    kChunkGeometryList = 0x1A,
};

// The world objects report their own codes under plug-in id 2; common codes keep their own meaning.
constexpr std::int32_t kPluginIdWorldErrors = 2;

enum WorldErrorCode : std::uint32_t {
    kErrorWorldGroupNotInWorld = 4,
    kErrorWorldAtomicWithoutFrame = 5,
    kErrorWorldTooManyVertices = 6,
};

}  // namespace ox
