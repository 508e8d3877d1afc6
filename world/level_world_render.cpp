/*
 * Draws the level's world with a mesh chosen per sector. RenderLevelWorld stores the viewer's x
 * and z in file-level variables before it starts the engine's render, because RenderSectorLod is
 * given only the sector and has to read them back. Both reach the same world data, where the
 * triangle count gathers.
 */
#include "world/level_world_render.h"

#include "engine/core/engine_instance.h"
#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/world.h"
#include "engine/world/world_membership.h"
#include "world/level_world_plugin.h"

namespace gd {

namespace {

// The viewer of the render in progress, taken by RenderLevelWorld for the sector function.
float g_viewerX = 0.0f;
float g_viewerZ = 0.0f;

}  // namespace

int SectorLodMeshIndex(float squaredDistance)
{
    // The limits are tested from the farthest inward, each strictly: 250000 passes only the last
    // test and gives mesh 1, while exactly 640000 still gives mesh 3.
    if (squaredDistance > kSectorLodFar) {
        return 4;
    }
    if (squaredDistance > kSectorLodMiddle) {
        return 3;
    }
    if (squaredDistance > kSectorLodNear) {
        return 1;
    }
    return 0;
}

void RenderLevelWorld(ox::World* world, const Vec3* viewer)
{
    SLevelWorldData* data = world ? GetLevelWorldData(world) : nullptr;
    if (!data) {
        return;
    }
    // Cleared before the render, since RenderSectorLod only adds to it, and only after a mesh's
    // callback has succeeded.
    data->drawnTriangles = 0;
    g_viewerX = viewer->x;
    g_viewerZ = viewer->z;
    ox::WorldRender(world);
}

ox::WorldSector* RenderSectorLod(ox::WorldSector* sector)
{
    const SSectorLod* record = GetSectorLod(sector);
    if (!record) {
        return ox::WorldSectorRenderDefault(sector);
    }
    const float dx = (sector->box.inf.x + sector->box.sup.x) * 0.5f - g_viewerX;
    const float dz = (sector->box.inf.z + sector->box.sup.z) * 0.5f - g_viewerZ;
    ox::Atomic* mesh = record->meshes[static_cast<std::size_t>(SectorLodMeshIndex(dx * dx + dz * dz))];
    if (!mesh->renderCallback(mesh)) {
        return nullptr;
    }
    const ox::World* cameraWorld = ox::CameraGetWorld(ox::engineInstance->currentCamera);
    if (SLevelWorldData* data = cameraWorld ? GetLevelWorldData(cameraWorld) : nullptr) {
        data->drawnTriangles += mesh->geometry->triangleCount;
    }
    return sector;
}

}  // namespace gd
