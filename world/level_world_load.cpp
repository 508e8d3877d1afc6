/*
 * Fills a level's terrain grid and then reads its world, both from the same archive. The version
 * without arguments takes the path and grid from the current world entity and hands them to the
 * other. The world entry is unpacked into memory and read there as an engine stream, and each
 * failure ends in Refuse, which reports the reason and gives the null to return.
 */
#include "world/level_world_load.h"

#include "engine/core/chunk.h"
#include "engine/core/stream.h"
#include "engine/world/world.h"
#include "engine/world/world_ids.h"
#include "platform/win32/message_box.h"
#include "world/level_archive_entry.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <cstdint>
#include <vector>

namespace gd {

namespace {

ox::World* Refuse(const std::string& reason)
{
    OutputDebugStringA(("Warning: " + reason + "\n").c_str());
    return nullptr;
}

ox::World* ReadWorldChunk(std::vector<std::uint8_t>& bytes)
{
    // The stream reads straight from the caller's bytes, so they must stay unchanged until it is
    // closed.
    ox::StreamMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
    if (!stream) {
        return nullptr;
    }
    ox::World* world =
        ox::StreamFindChunk(stream, ox::kChunkWorld, nullptr, nullptr) ? ox::WorldStreamRead(stream) : nullptr;
    // Reached with or without a world, so a missing chunk does not leave the stream open.
    ox::StreamClose(stream, nullptr);
    return world;
}

}  // namespace

ox::World* LoadLevelWorld(const std::string& terrainMapPath, CSurfaceGrid& grid)
{
    const std::string archivePath = terrainMapPath + ".zip";
    // The grid comes first and keeps its new contents even when the world then fails to load.
    if (!grid.Load(archivePath)) {
        return Refuse("the level archive \"" + archivePath + "\" has no usable terrain grid");
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadLevelArchiveEntry(archivePath, ".bsp", bytes)) {
        return Refuse("the level archive \"" + archivePath + "\" has no readable world entry");
    }
    ox::World* world = ReadWorldChunk(bytes);
    if (!world) {
        return Refuse("the world entry of the level archive \"" + archivePath + "\" holds no readable world");
    }
    return world;
}

ox::World* LoadLevelWorld()
{
    CWorldEntity* world = GetWorld();
    if (!world || !world->surfaceGrid) {
        return Refuse("the level has no terrain grid to load");
    }
    return LoadLevelWorld(world->levelDef.strTerrainMapPath, *world->surfaceGrid);
}

}  // namespace gd
