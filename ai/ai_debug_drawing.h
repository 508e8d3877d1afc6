#pragma once

#include "base/colours.h"
#include "base/vectors.h"

#include <ode/common.h>

// The AI's debug drawing and the weapons' tracer, all as 3-D lines through the physics' line drawing.
namespace gd {

// The part types of the Korvath tank whose bounds the shooting layer draws.
constexpr int kFirstBoundedPartType = 4;
constexpr int kLastBoundedPartType = 7;

// The height of the terrain cell nearest to the position; 0 without a terrain.
float TerrainCellHeight(const Vec3& position);

// A white box 3 units wide, from 1.5 to 7.5 above the terrain at the position.
void DrawDebugMarker(const Vec3& position);
// White posts from the ground to height 50 (a path mark) or 40 (a waypoint), each with a cross on top.
void DrawPathCross(float x, float z);
void DrawWaypointCross(float x, float z);
// Waypoint crosses around the circle every 0.06 radians.
void DrawWaypointCircle(float x, float z, float radius);
// The 12 edges of the axis-aligned box.
void DrawBox(const Vec3& lowCorner, const Vec3& highCorner, const SgdRGBA& colour);
// The box of the geom's axis-aligned bounds.
void DrawGeomBounds(dGeomID geom, const SgdRGBA& colour);
// A Korvath tank part of type 4 to 7: types 5 and 6 by their collision mesh while it exists and is
// enabled, else, like 4 and 7, by their primitive geom; nothing when the chosen geom is disabled.
void DrawKorvathPartBounds(int partType, dGeomID collisionMesh, dGeomID primitive, const SgdRGBA& colour);
// The bounds of an entity's collision mesh; nothing without one.
void DrawEntityMeshBounds(dGeomID collisionMesh, const SgdRGBA& colour);

}  // namespace gd
