#pragma once
// The level's ".bsp" world: the terrain's grid triangles, with their normals and one set of texture
// coordinates, built by the engine's world builder into sectors of a fixed square size (8 x 8 over the
// full level), each material (grass, road, rock, sand) with its normal map, every sector with the
// game's five level-of-detail meshes, and written with the engine's world writer.

#include "content/builder/level_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

// The world's materials by index, each a texture base name; the normal map adds kNormalMapSuffix.
extern const char* const kTerrainTextures[4];
constexpr const char* kNormalMapSuffix = "_normal";
constexpr float kTextureRepeat = 48.0f;  // world units per repeat of a ground texture

// The world's material index of the grid cell whose lowest corner is that grid point: road when any
// of its corners is road, so that the road keeps its width on screen.
std::int32_t TerrainCellMaterial(const SLevelLayout& layout, std::size_t corner);

// The stream bytes of the world chunk, its sectors carrying the game's level-of-detail meshes; empty
// when the engine refused a step. The engine must run with the game's plug-in registered.
std::vector<std::uint8_t> TerrainWorldBytes(const SLevelLayout& layout, std::int32_t sectorsPerSide);

}  // namespace content
