#include "physics/build_checks.h"
#include "physics/collision_engine.h"
#include "physics/terrain_geom.h"
#include "presentation/models/collision_mesh.h"
#include "presentation/models/model.h"
#include "world/static_entity.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gd {

namespace {

constexpr const char* kBuilder = "the level's terrain";

// Why the level's data cannot make a terrain; empty when it can. ODE's own checks would end the
// program on these, so they are made first.
std::string TerrainFault(const Vec3& maximum, float wallSize, const CSurfaceGrid* grid)
{
    if (!(maximum.x > 0.0f) || !std::isfinite(maximum.x) || !(maximum.y >= 0.0f) || !std::isfinite(maximum.y) ||
        !(maximum.z > 0.0f) || !std::isfinite(maximum.z)) {
        return "the engine world's box reaches " + DescribeVec3(maximum) +
               ", where x and z must be above 0, y at least 0, and all three finite";
    }
    if (!(wallSize >= 0.0f) || !std::isfinite(wallSize)) {
        return "the level's wall size is " + std::to_string(wallSize) + ", not a finite number of at least 0";
    }
    if (!grid) {
        return "the level has no terrain grid";
    }
    if (grid->cellsPerSide < 1) {
        return "the terrain grid has " + std::to_string(grid->cellsPerSide) + " cells per side";
    }
    return {};
}

dGeomID AddWallBox(dSpaceID space, const Vec3& size, const Vec3& centre)
{
    const dGeomID wall = dCreateBox(space, size.x, size.y, size.z);
    dGeomSetPosition(wall, centre.x, centre.y, centre.z);
    return wall;
}

// The half-space inside the face through the point, its normal into the level.
dGeomID FaceInto(const Vec3& inwards, const Vec3& onFace)
{
    return dCreatePlane(nullptr, inwards.x, inwards.y, inwards.z, inwards.Dot(onFace));
}

// The lowest of the grid's heights, or 0 when the ground lies wholly above it: the terrain and the
// walls reach down this far, so that ground below 0 still holds what lands on it. Heights that are not
// numbers never become contacts and are passed over.
float LowestGround(const CSurfaceGrid& grid)
{
    float lowest = 0.0f;
    for (const float height : grid.heights) {
        if (std::isfinite(height)) {
            lowest = std::min(lowest, height);
        }
    }
    return lowest;
}

// How far the point lies beyond the wall's inner face, out of the level (negative inside it), and the
// face's normal into the level.
float DepthBeyondFace(dGeomID face, const Vec3& point, Vec3* inwards)
{
    dVector4 plane;
    dGeomPlaneGetParams(face, plane);
    *inwards = Vec3(static_cast<float>(plane[0]), static_cast<float>(plane[1]), static_cast<float>(plane[2]));
    return static_cast<float>(plane[3]) - inwards->Dot(point);
}

}  // namespace

bool CCollisionEngine::CreateTerrain()
{
    if (!m_awakeSpace) {
        return false;
    }
    const Vec3& top = m_box.maximum;
    const float wallSize = m_pWorld->levelDef.fInvisibleWallSize;
    const CSurfaceGrid* grid = m_pWorld->surfaceGrid;
    const std::string fault = TerrainFault(top, wallSize, grid);
    if (!fault.empty()) {
        WarnBuildRefused(kBuilder, fault);
        return false;
    }
    // The square terrain covers the box's longer side, so that a level longer than it is wide has
    // ground to its far end.
    const float lowest = LowestGround(*grid);
    m_terrain = dCreateTerrainCallback(m_awakeSpace, lowest, top.y, std::max(top.x, top.z), grid->cellsPerSide);
    dGeomTerrainCallbackSetCallback(m_terrain, &TerrainHeightCallback);

    // Walls along the four borders, each as long as its side, from the lowest ground up to twice the
    // box's height, carrying no record and no body.
    const float w = wallSize;
    const float height = 2.0f * top.y - lowest;
    const float middle = (2.0f * top.y + lowest) / 2.0f;
    m_walls = {
        SLevelWall{AddWallBox(m_awakeSpace, Vec3(top.x, height, w), Vec3(top.x / 2.0f, middle, top.z - w / 2.0f)),
                   FaceInto(Vec3(0, 0, -1), Vec3(0, 0, top.z - w))},
        SLevelWall{AddWallBox(m_awakeSpace, Vec3(top.x, height, w), Vec3(top.x / 2.0f, middle, w / 2.0f)),
                   FaceInto(Vec3(0, 0, 1), Vec3(0, 0, w))},
        SLevelWall{AddWallBox(m_awakeSpace, Vec3(w, height, top.z), Vec3(top.x - w / 2.0f, middle, top.z / 2.0f)),
                   FaceInto(Vec3(-1, 0, 0), Vec3(top.x - w, 0, 0))},
        SLevelWall{AddWallBox(m_awakeSpace, Vec3(w, height, top.z), Vec3(w / 2.0f, middle, top.z / 2.0f)),
                   FaceInto(Vec3(1, 0, 0), Vec3(w, 0, 0))},
    };
    return true;
}

dGeomID CCollisionEngine::AsWallFace(dGeomID geom) const
{
    for (const SLevelWall& wall : m_walls) {
        if (geom == wall.box) {
            return wall.face;
        }
    }
    return geom;
}

void CCollisionEngine::HoldInsideWalls(CStaticEntity& entity) const
{
    const CCollisionMesh* mesh = entity.model ? entity.model->GetCollisionMesh() : nullptr;
    if (!mesh) {
        return;
    }
    // The box's reach in any heading.
    const float reach = std::hypot(mesh->halfExtents.x, mesh->halfExtents.z);
    for (const SLevelWall& wall : m_walls) {
        if (!wall.face) {
            continue;
        }
        Vec3 inwards;
        const float depth = DepthBeyondFace(wall.face, entity.position, &inwards) + reach;
        if (depth > 0.0f) {
            entity.position += inwards * depth;
        }
    }
}

bool CCollisionEngine::IsInsideWalls(const Vec3& point) const
{
    Vec3 inwards;
    return std::none_of(m_walls.begin(), m_walls.end(), [&point, &inwards](const SLevelWall& wall) {
        return wall.face && DepthBeyondFace(wall.face, point, &inwards) > 0.0f;
    });
}

dReal CCollisionEngine::TerrainHeightCallback(void* /*userData*/, dReal x, dReal z)
{
    const CWorldEntity* world = GetCollisionEngine()->m_pWorld;
    const CSurfaceGrid* grid = world ? world->surfaceGrid : nullptr;
    return grid ? grid->GetHeight(Vec3(static_cast<float>(x), 0.0f, static_cast<float>(z))) : 0.0f;
}

}  // namespace gd
