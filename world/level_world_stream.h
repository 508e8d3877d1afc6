#pragma once
// The stream chunks of the game's engine plug-in (0x1ff), as plain functions so that tools can write
// a level's world with them. A world's chunk body is extraInt (int32) and extraFloat (float32); a
// sector's is its 96 bytes of sector data, then its five meshes as complete atomic chunks (0x14),
// mesh 0 first. Every value is little-endian.

#include <cstdint>

#include "world/level_world_plugin.h"

namespace ox {
struct Stream;
}  // namespace ox

namespace gd {

constexpr std::int32_t kLevelWorldDataStreamSize = 8;

// Body size of a sector's chunk; meshes missing from the record count nothing.
std::int32_t SectorLodStreamGetSize(const SSectorLod& record);
// Null when a mesh is missing or the stream refuses.
ox::Stream* SectorLodStreamWrite(const SSectorLod& record, ox::Stream* stream);
// A new record read from a chunk body of the given length; null, with nothing kept, when the body is
// short or a mesh cannot be read.
SSectorLod* SectorLodStreamRead(ox::Stream* stream, std::int32_t length);

ox::Stream* LevelWorldDataStreamWrite(const SLevelWorldData& data, ox::Stream* stream);
// Fills extraInt and extraFloat; null when the stream holds fewer than 8 bytes.
ox::Stream* LevelWorldDataStreamRead(ox::Stream* stream, SLevelWorldData& data);

}  // namespace gd
