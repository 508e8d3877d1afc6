#pragma once
// The level archive's ".bin" entry: the layout's heights (float), unit normals (three floats) and
// surface types (one byte), N x N of each in grid order, little-endian, no header.

#include "content/builder/level_layout.h"

#include <cstdint>
#include <vector>

namespace content {

std::vector<std::uint8_t> SurfaceGridBytes(const SLevelLayout& layout);

}  // namespace content
