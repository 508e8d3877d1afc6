#pragma once
// The level's ".bsp" world: the terrain's grid triangles, with their normals and one set of texture
// coordinates, built by the engine's world builder into sectors of a fixed square size (8 x 8 over the
// full level), each material (grass, road, rock, sand) with its normal map, and written with the
// engine's world writer.

#include "content/builder/level_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// The world's materials by index, each a texture base name; the normal map adds kNormalMapSuffix.
extern const char* const kTerrainTextures[4];
constexpr const char* kNormalMapSuffix = "_normal";
constexpr float kTextureRepeat = 48.0f;  // world units per repeat of a ground texture

// The stream bytes of the world chunk; empty when the engine refused a step. The engine must run.
std::vector<std::uint8_t> TerrainWorldBytes(const SLevelLayout& layout, std::int32_t sectorsPerSide);

}  // namespace content
