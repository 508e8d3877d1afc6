#include "physics/build_checks.h"
#include "physics/collision_engine.h"
#include "physics/terrain_geom.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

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
        !std::isfinite(maximum.z)) {
        return "the engine world's box reaches " + DescribeVec3(maximum) +
               ", where x must be above 0, y at least 0, and all three finite";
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

void AddWall(dSpaceID space, const Vec3& size, const Vec3& centre)
{
    const dGeomID wall = dCreateBox(space, size.x, size.y, size.z);
    dGeomSetPosition(wall, centre.x, centre.y, centre.z);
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
    m_terrain = dCreateTerrainCallback(m_awakeSpace, top.y, top.x, grid->cellsPerSide);
    dGeomTerrainCallbackSetCallback(m_terrain, &TerrainHeightCallback);

    // Walls along the four borders, as high as twice the box, carrying no record and no body.
    const float w = wallSize;
    AddWall(m_awakeSpace, Vec3(top.x, 2.0f * top.y, w), Vec3(top.x / 2.0f, top.y, top.z - w / 2.0f));
    AddWall(m_awakeSpace, Vec3(top.x, 2.0f * top.y, w), Vec3(top.x / 2.0f, top.y, w / 2.0f));
    AddWall(m_awakeSpace, Vec3(w, 2.0f * top.y, top.x), Vec3(top.x - w / 2.0f, top.y, top.x / 2.0f));
    AddWall(m_awakeSpace, Vec3(w, 2.0f * top.y, top.x), Vec3(w / 2.0f, top.y, top.x / 2.0f));
    return true;
}

dReal CCollisionEngine::TerrainHeightCallback(void* /*userData*/, dReal x, dReal z)
{
    const CWorldEntity* world = GetCollisionEngine()->m_pWorld;
    const CSurfaceGrid* grid = world ? world->surfaceGrid : nullptr;
    return grid ? grid->GetHeight(Vec3(static_cast<float>(x), 0.0f, static_cast<float>(z))) : 0.0f;
}

}  // namespace gd
