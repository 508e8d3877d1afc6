/*
 * Allocates named chunk groups from a free list and streams the chunks that mark where a group
 * starts and ends. The list lives in the module's area of the engine instance, reached through
 * moduleOffset, so groups can be created and destroyed only between module open and close. A
 * writer calls ChunkGroupStreamWriteBegin, writes the grouped chunks, then calls
 * ChunkGroupStreamWriteEnd.
 */
#include "engine/core/chunk_group.h"

#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/engine_instance.h"
#include "engine/core/free_list.h"
#include "engine/core/stream_typed.h"
#include "engine/core/string_chunk.h"

namespace ox {

namespace {

constexpr MemoryHint kHintGroupList = 0x40412;
constexpr MemoryHint kHintGroup = 0x30412;
// The start chunk's 32-bit value and the header of its name chunk.
constexpr std::uint32_t kStartBodyFixedSize = 16;
constexpr std::uint32_t kStartValue = 1;

// -1 means the module is not open; ChunkGroupCreate tests for it.
std::int32_t moduleOffset = -1;
std::int32_t entriesPerBlock = 16;
std::int32_t blocksToReserve = 1;

ChunkGroupModule* Module()
{
    return static_cast<ChunkGroupModule*>(EnginePluginData(moduleOffset));
}

}  // namespace

void* ChunkGroupModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    // Has to be stored before Module() is used below, which finds the area by this offset.
    moduleOffset = offset;
    FreeList* groups =
        FreeListCreateFull(sizeof(ChunkGroup), static_cast<std::uint32_t>(entriesPerBlock), alignof(ChunkGroup),
                           static_cast<std::uint32_t>(blocksToReserve), nullptr, kHintGroupList);
    if (!groups) {
        return nullptr;
    }
    Module()->groups = groups;
    return instance;
}

void* ChunkGroupModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // Groups must be destroyed before this point, because ChunkGroupDestroy hands them back to
    // this list. The offset is reset last, as Module() still needs it here.
    FreeListDestroy(Module()->groups);
    Module()->groups = nullptr;
    moduleOffset = -1;
    return instance;
}

std::int32_t ChunkGroupSetFreeListParams(std::int32_t entries, std::int32_t blocks)
{
    entriesPerBlock = entries;
    blocksToReserve = blocks;
    return 1;
}

ChunkGroup* ChunkGroupCreate()
{
    if (moduleOffset < 0) {
        return nullptr;
    }
    ChunkGroup* group = static_cast<ChunkGroup*>(FreeListAlloc(Module()->groups, kHintGroup));
    if (group) {
        *group = ChunkGroup{};
    }
    return group;
}

int ChunkGroupDestroy(ChunkGroup* group)
{
    if (group) {
        FreeListFree(Module()->groups, group);
    }
    return 1;
}

ChunkGroup* ChunkGroupSetName(ChunkGroup* group, const char* name)
{
    const char* text = name ? name : "";
    const std::size_t length = std::strlen(text);
    // 31 characters plus the terminator exactly fill the 32-byte field. A refused name leaves the
    // old one in place.
    if (length > kChunkGroupNameLength) {
        return nullptr;
    }
    std::memcpy(group->name, text, length + 1);
    return group;
}

// The pointer refers to the group's own storage, so it lasts no longer than the group and shows
// later renames.
const char* ChunkGroupGetName(const ChunkGroup* group)
{
    return group->name;
}

ChunkGroup* ChunkGroupStreamRead(Stream* stream)
{
    ChunkGroup* group = ChunkGroupCreate();
    if (!group) {
        return nullptr;
    }
    std::uint32_t value;
    // The value is read only to move past it and is not compared with anything. If either read
    // fails, the new group goes back to the free list.
    if (!StreamReadInt32(stream, &value, sizeof value) || !StreamReadString(group->name, sizeof group->name, stream)) {
        ChunkGroupDestroy(group);
        return nullptr;
    }
    return group;
}

const ChunkGroup* ChunkGroupStreamWriteBegin(const ChunkGroup* group, Stream* stream)
{
    const std::uint32_t value = kStartValue;
    // The header carries the body size up front, so ChunkGroupStreamGetSize must agree with the
    // value and string written after it. A failure partway leaves the bytes already written in the
    // stream.
    if (!StreamWriteChunkHeader(stream, kChunkGroupStart, ChunkGroupStreamGetSize(group), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &value, sizeof value) || !StreamWriteString(group->name, stream)) {
        return nullptr;
    }
    return group;
}

const ChunkGroup* ChunkGroupStreamWriteEnd(const ChunkGroup* group, Stream* stream)
{
    // The end chunk has no body; the group's contents are not used.
    if (!StreamWriteChunkHeader(stream, kChunkGroupEnd, 0, kChunkWriteVersion, kChunkWriteBuild)) {
        return nullptr;
    }
    return group;
}

std::uint32_t ChunkGroupStreamGetSize(const ChunkGroup* group)
{
    // The string's header is already in the fixed 16, so a string size of 8 gives a body of 24.
    return kStartBodyFixedSize + StringStreamGetSize(group->name);
}

}  // namespace ox
