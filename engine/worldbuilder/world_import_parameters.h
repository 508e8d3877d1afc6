#pragma once
// The parameters of a world build. From the start of a build to its end the caller's record is the
// current one, which the partition strategies read; outside a build the current record holds the
// defaults.

#include <cstdint>

#include "engine/core/bounding_box.h"

namespace ox {

// World format flags the builder knows; 0x1 (strips) and 0x20 (lit) are passed on unchanged.
constexpr std::uint32_t kBuilderFlagTextured = 0x4;
constexpr std::uint32_t kBuilderFlagPrelit = 0x8;
constexpr std::uint32_t kBuilderFlagNormals = 0x10;
constexpr std::uint32_t kBuilderFlagTextured2 = 0x80;

struct WorldImportParameters {
    float largestSectorExtent;  // a sector larger along any axis breaks the limits
    std::int32_t mostPolygons;  // per sector, and triangles after triangulation
    float overlapFraction;      // of the partition band
    std::int32_t useUserBox;    // non-zero: the world's box at least the user box
    BoundingBox userBox;
    std::int32_t repairTJunctions;
    std::uint32_t worldFlags;
    std::int32_t texCoordSetCount;  // 0: taken from the flags
    std::int32_t enforceLimits;
    std::int32_t computeNormals;
    std::int32_t runConditioningHook;
};

WorldImportParameters* WorldImportParametersInit(WorldImportParameters* parameters);

// Makes the set count and the flags agree: a non-zero count decides the two texture flags, a zero
// count is taken from them.
void WorldImportParametersReconcileSets(WorldImportParameters* parameters);

// The texture-coordinate sets a build keeps: the set count within 0 to 8.
std::int32_t WorldImportSetsInUse(const WorldImportParameters* parameters);

const WorldImportParameters* WorldImportGetCurrentParameters();
// Null restores the defaults.
void WorldImportSetCurrentParameters(const WorldImportParameters* parameters);

}  // namespace ox
