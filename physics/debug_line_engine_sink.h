#pragma once
// Stand-in until the engine's immediate-mode 3-D lines land: the sink that will draw debug lines
// through them (texture state none, one two-vertex line list) draws nothing yet.

#include "base/vectors.h"

#include <cstdint>

namespace gd {

void DrawDebugLineThroughEngine(const Vec3& from, const Vec3& to, std::uint32_t argb);

}  // namespace gd
