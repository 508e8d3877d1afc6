// The world-sector side of the bin-mesh data: a sector's meshes, their materials indexes in its
// world's material list.
#include "engine/world/bin_mesh.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_registries.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// Gathers what the bin-mesh routines need to know of the meshes' owner. Reading, writing and
// sizing all build it here, so they agree on the native flag and the vertex count.
BinMeshOwner OwnerOf(const WorldSector* sector, const World* world)
{
    return BinMeshOwner{(world->format & kGeometryNative) != 0, sector->vertexCount};
}

Stream* ReadSectorMeshes(Stream* stream, std::int32_t length, void* object, std::int32_t, std::int32_t)
{
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = WorldSectorGetWorld(sector);
    // The sector must already be reachable from its world, because the material indices are
    // resolved against that world's list.
    if (!world) {
        WorldReportMalformed();
        return nullptr;
    }
    MeshHeader* header = BinMeshStreamRead(stream, length, OwnerOf(sector, world), &world->materials);
    if (!header) {
        return nullptr;
    }
    // The old meshes go only after the new ones have been read, so a failed read leaves the
    // sector's meshes as they were.
    if (sector->meshes) {
        MeshHeaderDestroy(sector->meshes);
    }
    sector->meshes = header;
    return stream;
}

Stream* WriteSectorMeshes(Stream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t)
{
    const auto* sector = static_cast<const WorldSector*>(object);
    const World* world = WorldSectorGetWorld(sector);
    return world && BinMeshStreamWrite(sector->meshes, OwnerOf(sector, world), stream, &world->materials) ? stream
                                                                                                          : nullptr;
}

std::int32_t SectorMeshesSize(const void* object, std::int32_t, std::int32_t)
{
    const auto* sector = static_cast<const WorldSector*>(object);
    // The world is looked up only when there are meshes; a sector without meshes and one without a
    // world both give 0.
    const World* world = sector->meshes ? WorldSectorGetWorld(sector) : nullptr;
    return world ? BinMeshStreamGetSize(sector->meshes, OwnerOf(sector, world)) : 0;
}

}  // namespace

bool WorldSectorBinMeshAttach()
{
    // Zero bytes are asked for because the meshes hang on the sector's own field; the plug-in is
    // there for its stream callbacks.
    return WorldSectorRegisterPlugin(0, kPluginIdBinMesh, nullptr, nullptr, nullptr) >= 0 &&
           WorldSectorRegisterPluginStream(kPluginIdBinMesh, &ReadSectorMeshes, &WriteSectorMeshes,
                                           &SectorMeshesSize) >= 0;
}

}  // namespace ox
