/*
 * Saves and loads a material list so that a material shared by several entries is stored once. A
 * struct chunk holds the entry count and one index per entry, either -1 for a new material or the
 * number of an earlier entry; the new materials follow in entry order. One search decides this for
 * the size, the index table and the material chunks, which keeps the three in agreement. The
 * reader starts at the struct chunk, so the list's own header must already have been consumed.
 */
#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/world/material.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

constexpr MemoryHint kHintMaterialArray = 0x30000 | kPluginIdMaterials;
constexpr std::uint32_t kCountSize = 4;
constexpr std::uint32_t kIndexSize = 4;
constexpr std::int32_t kNewMaterial = -1;

// The written index of each entry: the nearest earlier entry with the same material, or -1.
std::int32_t EarlierEntry(const MaterialList* list, std::int32_t entry)
{
    // Entries A, B, A, A give -1, -1, 0, 2.
    for (std::int32_t i = entry - 1; i >= 0; --i) {
        if (list->materials[i] == list->materials[entry]) {
            return i;
        }
    }
    return kNewMaterial;
}

// Reads the entry indexes, refusing one that names neither a new material nor an earlier entry.
bool ReadIndexes(Stream* stream, std::int32_t* indexes, std::int32_t count)
{
    if (!StreamReadInt32(stream, indexes, kIndexSize * static_cast<std::uint32_t>(count))) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // An entry may refer only to a lower one, which is already loaded when ReadEntries gets to
        // it. Entry 0 therefore has to be new. Any negative index counts as new.
        if (indexes[i] >= i) {
            WorldReportMalformed();
            return false;
        }
    }
    return true;
}

// The count rises with each entry filled, so an accepted index always points at a loaded material,
// and after a failure the count covers exactly the references to release.
bool ReadEntries(Stream* stream, MaterialList* list, const std::int32_t* indexes, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (indexes[i] >= 0) {
            list->materials[list->count++] = MaterialAddRef(list->materials[indexes[i]]);
            continue;
        }
        if (!StreamFindChunk(stream, kChunkMaterial, nullptr, nullptr)) {
            return false;
        }
        Material* material = MaterialStreamRead(stream);
        if (!material) {
            return false;
        }
        list->materials[list->count++] = material;
    }
    return true;
}

}  // namespace

// Leaves out the list's own chunk header, as the value goes into that header.
std::uint32_t MaterialListStreamGetSize(const MaterialList* list)
{
    std::uint32_t size = kChunkHeaderSize + kCountSize + kIndexSize * static_cast<std::uint32_t>(list->count);
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (EarlierEntry(list, i) == kNewMaterial) {
            size += kChunkHeaderSize + MaterialStreamGetSize(list->materials[i]);
        }
    }
    return size;
}

const MaterialList* MaterialListStreamWrite(const MaterialList* list, Stream* stream)
{
    if (!StreamWriteChunkHeader(stream, kChunkMaterialList, MaterialListStreamGetSize(list), kChunkWriteVersion,
                                kChunkWriteBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kCountSize + kIndexSize * static_cast<std::uint32_t>(list->count),
                                kChunkWriteVersion, kChunkWriteBuild) ||
        !StreamWriteInt32(stream, &list->count, kCountSize)) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < list->count; ++i) {
        const std::int32_t index = EarlierEntry(list, i);
        if (!StreamWriteInt32(stream, &index, kIndexSize)) {
            return nullptr;
        }
    }
    // A second pass, because the whole index table comes before the first material.
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (EarlierEntry(list, i) == kNewMaterial && !MaterialStreamWrite(list->materials[i], stream)) {
            return nullptr;
        }
    }
    return list;
}

MaterialList* MaterialListStreamRead(Stream* stream, MaterialList* list)
{
    std::uint32_t structSize;
    if (!StreamFindChunk(stream, kChunkStruct, &structSize, nullptr)) {
        return nullptr;
    }
    std::int32_t count;
    if (structSize < kCountSize || !StreamReadInt32(stream, &count, kCountSize)) {
        WorldReportMalformed();
        return nullptr;
    }
    const std::uint32_t indexBytes = structSize - kCountSize;
    // The count is checked against the chunk's size before it sets the size of the allocations
    // below.
    if (!CountFits(count, kIndexSize, indexBytes) || !StreamMayHold(stream, indexBytes)) {
        WorldReportMalformed();
        return nullptr;
    }
    // An empty list gets no array; leftover bytes are skipped so that the stream ends up after the
    // struct.
    if (count == 0) {
        return StreamSkip(stream, indexBytes) ? MaterialListInitialize(list) : nullptr;
    }
    auto* indexes = static_cast<std::int32_t*>(
        MemoryAlloc(kIndexSize * static_cast<std::size_t>(count), kMemoryHintTemporary | kPluginIdMaterials));
    auto* materials =
        static_cast<Material**>(MemoryAlloc(sizeof(Material*) * static_cast<std::size_t>(count), kHintMaterialArray));
    // Starts with a count of 0 and the full capacity, so that deinitializing after a failure
    // releases just the entries already read.
    MaterialList read{materials, 0, count};
    if (!indexes || !materials) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
    }
    const bool done = indexes && materials && ReadIndexes(stream, indexes, count) &&
                      StreamSkip(stream, indexBytes - kIndexSize * static_cast<std::uint32_t>(count)) &&
                      ReadEntries(stream, &read, indexes, count);
    MemoryFree(indexes);
    if (!done) {
        // The partial list is dropped and the caller's is left empty. Whatever the caller's list
        // held before is overwritten, not released, here and on success.
        MaterialListDeinitialize(&read);
        MaterialListInitialize(list);
        return nullptr;
    }
    *list = read;
    return list;
}

}  // namespace ox
