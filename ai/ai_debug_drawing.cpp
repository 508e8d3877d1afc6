/*
 * Builds the debug shapes out of single 3-D lines. White and coloured boxes share DrawBoxEdges and
 * differ only in the line call they pass in, while path and waypoint marks share DrawCross. The
 * geom functions first settle which collision geom to show, if any, then read its bounds and end
 * in DrawBox. Nothing is kept between calls.
 */
#include "ai/ai_debug_drawing.h"

#include "physics/debug_lines.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <ode/collision.h>

#include <cmath>

namespace gd {

namespace {

constexpr float kMarkerHalfWidth = 1.5f;
constexpr float kMarkerBottom = 1.5f;
constexpr float kMarkerTop = 7.5f;
constexpr float kPathCrossHeight = 50.0f;
constexpr float kWaypointCrossHeight = 40.0f;
constexpr float kCrossArm = 2.0f;
constexpr float kCircleStep = 0.06f;
constexpr float kFullTurn = 6.2831855f;

template <class DrawLine> void DrawBoxEdges(const Vec3& low, const Vec3& high, DrawLine drawLine)
{
    // Corners 0 to 3 go round the face at low y and 4 to 7 repeat that order at high y, so corner
    // 4 + i lies straight above corner i; the loop below relies on this.
    const Vec3 corners[8] = {
        Vec3(low.x, low.y, low.z),    Vec3(high.x, low.y, low.z),  Vec3(high.x, low.y, high.z),
        Vec3(low.x, low.y, high.z),   Vec3(low.x, high.y, low.z),  Vec3(high.x, high.y, low.z),
        Vec3(high.x, high.y, high.z), Vec3(low.x, high.y, high.z),
    };
    // Each pass draws one edge of either face and the upright between them; the modulo closes the
    // rings, joining corner 3 to 0 and 7 to 4.
    for (int i = 0; i < 4; ++i) {
        drawLine(corners[i], corners[(i + 1) % 4]);
        drawLine(corners[4 + i], corners[4 + (i + 1) % 4]);
        drawLine(corners[i], corners[4 + i]);
    }
}

void DrawCross(float x, float z, float height)
{
    // Heights count from y = 0; unlike in DrawDebugMarker, no terrain height is added.
    DrawLine3D(Vec3(x, 0.0f, z), Vec3(x, height, z));
    DrawLine3D(Vec3(x - kCrossArm, height, z), Vec3(x + kCrossArm, height, z));
    DrawLine3D(Vec3(x, height, z - kCrossArm), Vec3(x, height, z + kCrossArm));
}

}  // namespace

float TerrainCellHeight(const Vec3& position)
{
    const CWorldEntity* world = GetWorld();
    return world && world->surfaceGrid ? world->surfaceGrid->GetCellHeight(position) : 0.0f;
}

void DrawDebugMarker(const Vec3& position)
{
    const float ground = TerrainCellHeight(position);
    const Vec3 low(position.x - kMarkerHalfWidth, ground + kMarkerBottom, position.z - kMarkerHalfWidth);
    const Vec3 high(position.x + kMarkerHalfWidth, ground + kMarkerTop, position.z + kMarkerHalfWidth);
    DrawBoxEdges(low, high, [](const Vec3& from, const Vec3& to) { DrawLine3D(from, to); });
}

void DrawPathCross(float x, float z)
{
    DrawCross(x, z, kPathCrossHeight);
}

void DrawWaypointCross(float x, float z)
{
    DrawCross(x, z, kWaypointCrossHeight);
}

void DrawWaypointCircle(float x, float z, float radius)
{
    for (int step = 0;; ++step) {
        // Taking the angle from the step number keeps rounding errors from adding up. Steps 0 to
        // 104 stay within the turn (104 * 0.06 = 6.24), which makes 105 crosses.
        const float angle = static_cast<float>(step) * kCircleStep;
        if (angle > kFullTurn) {
            break;
        }
        DrawWaypointCross(x + radius * std::cos(angle), z + radius * std::sin(angle));
    }
}

void DrawBox(const Vec3& lowCorner, const Vec3& highCorner, const SgdRGBA& colour)
{
    DrawBoxEdges(lowCorner, highCorner,
                 [&colour](const Vec3& from, const Vec3& to) { DrawColouredLine3D(from, to, colour); });
}

void DrawGeomBounds(dGeomID geom, const SgdRGBA& colour)
{
    dReal bounds[6];
    dGeomGetAABB(geom, bounds);
    // ODE fills the bounds as min and max pairs for x, y and z, so the even entries form the low
    // corner.
    DrawBox(Vec3(float(bounds[0]), float(bounds[2]), float(bounds[4])),
            Vec3(float(bounds[1]), float(bounds[3]), float(bounds[5])), colour);
}

void DrawKorvathPartBounds(int partType, dGeomID collisionMesh, dGeomID primitive, const SgdRGBA& colour)
{
    if (partType < kFirstBoundedPartType || partType > kLastBoundedPartType) {
        return;
    }
    const bool meshFirst = partType == 5 || partType == 6;
    const dGeomID geom = meshFirst && collisionMesh && dGeomIsEnabled(collisionMesh) ? collisionMesh : primitive;
    if (geom && dGeomIsEnabled(geom)) {
        DrawGeomBounds(geom, colour);
    }
}

void DrawEntityMeshBounds(dGeomID collisionMesh, const SgdRGBA& colour)
{
    if (collisionMesh) {
        DrawGeomBounds(collisionMesh, colour);
    }
}

}  // namespace gd
