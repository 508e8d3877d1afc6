#pragma once
// Chunk groups (engine plug-in 0x412): a start chunk naming the group, the grouped chunks, and an
// end chunk.

#include <cstdint>

#include "engine/core/stream.h"

namespace ox {

constexpr std::uint32_t kChunkGroupNameLength = 31;

struct ChunkGroup {
    char name[kChunkGroupNameLength + 1];
};

// The module's area in the engine instance.
struct ChunkGroupModule {
    struct FreeList* groups;
};

void* ChunkGroupModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ChunkGroupModuleClose(void* instance, std::int32_t offset, std::int32_t size);
// Takes effect at the next module open.
std::int32_t ChunkGroupSetFreeListParams(std::int32_t entriesPerBlock, std::int32_t blocksToReserve);

ChunkGroup* ChunkGroupCreate();
int ChunkGroupDestroy(ChunkGroup* group);
// Null becomes the empty name; a name longer than 31 characters is refused with null.
ChunkGroup* ChunkGroupSetName(ChunkGroup* group, const char* name);
const char* ChunkGroupGetName(const ChunkGroup* group);

// Reads a start chunk's body (its header already consumed) into a new group.
ChunkGroup* ChunkGroupStreamRead(Stream* stream);
const ChunkGroup* ChunkGroupStreamWriteBegin(const ChunkGroup* group, Stream* stream);
const ChunkGroup* ChunkGroupStreamWriteEnd(const ChunkGroup* group, Stream* stream);
// The start chunk's body size.
std::uint32_t ChunkGroupStreamGetSize(const ChunkGroup* group);

}  // namespace ox
