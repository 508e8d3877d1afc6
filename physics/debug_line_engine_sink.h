#pragma once

#include "base/vectors.h"

#include <cstdint>

namespace gd {

// Draws one line through the engine's immediate-mode 3D, untextured, in the vertex colour (A, R, G, B
// from the high byte down), in world space. Nothing is drawn while the engine is not started.
void DrawDebugLineThroughEngine(const Vec3& from, const Vec3& to, std::uint32_t argb);

}  // namespace gd
