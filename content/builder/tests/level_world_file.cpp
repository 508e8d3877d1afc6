/*
 * Unpacks the ".bsp" entry of the map's zip into memory and has the engine read a world out of it.
 * The archive is opened once to find the entry and its unpacked size, then closed, and
 * ReadLevelArchiveEntry fetches the bytes by path. Those bytes back a memory stream, and a step
 * that fails sets failure and yields null.
 */
#include "content/builder/tests/level_world_file.h"

#include "content/builder/map_script.h"
#include "engine/core/chunk.h"
#include "engine/core/stream.h"
#include "engine/world/world.h"
#include "presentation/archive_reader.h"
#include "world/level_archive_entry.h"

#include <vector>

namespace content::testing {

ox::World* ReadLevelWorld(std::string& failure)
{
    const std::string archive = std::string(kTerrainMapPath) + ".zip";
    std::string entry;
    if (!gd::LevelArchiveEntryName(archive, ".bsp", entry)) {
        failure = "no entry name";
        return nullptr;
    }
    gd::SArchiveHandle* handle = gd::OpenArchive(archive.c_str(), 0, gd::kArchiveFileName);
    if (!handle) {
        failure = "cannot open " + archive;
        return nullptr;
    }
    std::int32_t index = -1;
    gd::SArchiveEntry found;
    const std::uint32_t code = gd::FindArchiveItem(handle, entry.c_str(), true, &index, &found);
    gd::CloseArchive(handle);
    std::vector<std::uint8_t> bytes;
    // The size in found is used only after a successful search, since || stops at its first true
    // operand.
    if (code != gd::kArchiveOk || !gd::ReadLevelArchiveEntry(archive, ".bsp", found.uncompressedSize, bytes)) {
        failure = "cannot read " + entry;
        return nullptr;
    }
    ox::StreamMemory memory{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    ox::Stream* stream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
    if (!stream) {
        failure = "cannot open a stream";
        return nullptr;
    }
    ox::World* world = ox::StreamFindChunk(stream, 0xb, nullptr, nullptr) ? ox::WorldStreamRead(stream) : nullptr;
    // The stream reads out of bytes, so it is closed while they still exist.
    ox::StreamClose(stream, &memory);
    if (!world) {
        failure = "no world in " + entry;
    }
    return world;
}

}  // namespace content::testing
