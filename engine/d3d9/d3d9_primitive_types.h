#pragma once
// The engine's primitive types as the device knows them, and how many primitives a number of vertices
// (or indices) makes; shared by 2D and 3D immediate mode.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace ox {

// 0 for a type outside 1 to 5.
D3DPRIMITIVETYPE D3D9PrimitiveType(std::int32_t engineType);
// 0 for a type outside 1 to 5, and where too few vertices make no primitive.
UINT D3D9PrimitiveCount(std::int32_t engineType, std::int32_t count);

}  // namespace ox
