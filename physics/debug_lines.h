#pragma once

#include "base/colours.h"
#include "base/vectors.h"

#include <cstdint>

// The 3-D debug lines of the AI, the world and the weapons. Every line goes to one replaceable sink
// as its two points and a vertex colour packed A, R, G, B from the high byte down; tests put a
// recorder in place of the engine's drawing.
namespace gd {

constexpr std::uint32_t kDebugLineWhite = 0xFFFFFFFFu;

using DebugLineSink = void (*)(const Vec3& from, const Vec3& to, std::uint32_t argb);

// Installs the sink and returns the one it replaces; null restores the engine's drawing.
DebugLineSink SetDebugLineSink(DebugLineSink sink);

// One white line.
void DrawLine3D(const Vec3& from, const Vec3& to);
// One line in the colour.
void DrawColouredLine3D(const Vec3& from, const Vec3& to, const SgdRGBA& colour);

// A 6-unit piece of the line from the origin towards the target, at a random whole distance along it,
// in translucent white: the tracers of the machine guns. Nothing when the two are the same.
void DrawTracerSegment(const Vec3& origin, const Vec3& target);

// The vertex colour of a colour record.
std::uint32_t PackLineColour(const SgdRGBA& colour);

}  // namespace gd
