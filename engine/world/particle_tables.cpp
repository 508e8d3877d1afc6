// Property tables: shared layouts of particle and emitter records, named in streams by their
// identifier and found again by their ids and stream sizes in any order.
#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/stream_typed.h"
#include "engine/world/particle_module.h"
#include "engine/world/particle_standard.h"
#include "engine/world/world_stream.h"

namespace ox {

namespace {

// IsEmitterTable tells the two kinds of table apart by this size: a first property with the header
// id whose stream size rounds to 16 belongs to a particle table, any other size to an emitter
// table.
constexpr std::int32_t kParticleStandardSize = 16;
// Native records keep pointers on their natural boundary.
constexpr std::int32_t kNativeAlignment = 8;
// A property larger than this is refused: no layout of the program comes near it, and a file must
// not make every particle or emitter allocation huge.
constexpr std::int32_t kLargestProperty = 0x10000;
// Identifier and count.
constexpr std::uint32_t kTableFixedBody = 8;
// The property that grew by the rotation speed after stream version 2.
constexpr std::int32_t kRotationSpeedBytes = 4;

// Sizes from a file are rounded before they are checked, so the sum is taken wide.
std::int64_t RoundUp(std::int32_t size, std::int32_t multiple)
{
    // The divisor is a positive multiple: 52 to a multiple of 8 gives (52 + 7) / 8 * 8 = 56, and
    // 172 to a multiple of 4 stays 172.
    return (std::int64_t{size} + multiple - 1) / multiple * multiple;
}

// The stream size of the standard emitter's properties that hold pointers, and their native size.
struct PointerRecord {
    std::int32_t id;
    std::int32_t streamSize;
    std::int32_t nativeSize;
};
// The stream sizes are fixed by the file format, while the native sizes follow sizeof and so
// change with the pointer width and with the members of the structs.
constexpr PointerRecord kPointerRecords[] = {
    {kEmitterPropertyHeader, 40, static_cast<std::int32_t>(sizeof(ParticleEmitterHeader))},
    {kEmitterPropertyStandard, 172, static_cast<std::int32_t>(sizeof(StandardEmitter))},
    {kEmitterPropertyBatchLink, 52, static_cast<std::int32_t>(sizeof(ParticleBatchLink))},
};

// Looks at the first property alone, so an emitter table must list its header first. A stream size
// of 13 to 16 with the header id counts as a particle table because it is rounded before the
// comparison.
bool IsEmitterTable(std::int32_t count, const std::int32_t* ids, const std::int32_t* streamSizes)
{
    return count > 0 && ids[0] == kEmitterPropertyHeader && RoundUp(streamSizes[0], 4) != kParticleStandardSize;
}

// Mixes the count with the sum of the ids, so the order of the properties does not matter and the
// stream sizes play no part. Ids 0, 1 and 2 give (4 * 16) | (3 >> 10) | (3 << 10) = 0x40 | 0 |
// 0xC00 = 0xC40. Different layouts can share an identifier, which is why sharing is decided by
// SameLayout instead.
std::uint32_t IdentifierOf(std::int32_t count, const std::int32_t* ids)
{
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        sum += static_cast<std::uint32_t>(ids[i]);
    }
    const auto signedSum = static_cast<std::int32_t>(sum);
    return ((static_cast<std::uint32_t>(count + 1) * 16) & 0xFFFF) | static_cast<std::uint32_t>(signedSum >> 10) |
           (sum << 10);
}

// Refuses negative or oversized properties and repeated ids; a size of zero passes. The size limit
// also keeps the later roundings within 32 bits, and the ban on repeated ids is what lets
// SameLayout compare in one direction.
bool Valid(std::int32_t count, const std::int32_t* ids, const std::int32_t* streamSizes)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (streamSizes[i] < 0 || streamSizes[i] > kLargestProperty) {
            return false;
        }
        for (std::int32_t j = 0; j < i; ++j) {
            if (ids[j] == ids[i]) {
                return false;
            }
        }
    }
    return true;
}

// Ids are unique on both sides, so equal counts and each id found in the table mean the same set,
// whatever the order. Sizes match after rounding to 4, so 13 and 16 are the same layout.
bool SameLayout(const ParticlePropertyTable* table, std::int32_t count, const std::int32_t* ids,
                const std::int32_t* streamSizes)
{
    if (table->count != count) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t index = ParticlePropertyTableGetIndex(table, ids[i]);
        if (index < 0 || table->streamRounded[index] != RoundUp(streamSizes[i], 4)) {
            return false;
        }
    }
    return true;
}

ParticlePropertyTable* Allocate(std::int32_t count, const std::int32_t* ids, const std::int32_t* streamSizes)
{
    const auto n = static_cast<std::size_t>(count);
    // One block holds the table and its four arrays: ids, offsets, stream sizes and rounded stream
    // sizes. Offsets takes one word more than the others, hence 4n + 1, and freeing the table
    // frees them all.
    const std::size_t bytes = sizeof(ParticlePropertyTable) + (4 * n + 1) * sizeof(std::int32_t);
    auto* table = static_cast<ParticlePropertyTable*>(MemoryCalloc(1, bytes, kParticleHint));
    if (!table) {
        return nullptr;
    }
    auto* arrays = reinterpret_cast<std::int32_t*>(table + 1);
    table->ids = arrays;
    table->offsets = arrays + n;
    table->streamSizes = table->offsets + n + 1;
    table->streamRounded = table->streamSizes + n;
    table->count = count;
    table->refCount = 1;
    table->identifier = IdentifierOf(count, ids);
    const bool emitterTable = IsEmitterTable(count, ids, streamSizes);
    std::memcpy(table->ids, ids, n * sizeof(std::int32_t));
    std::memcpy(table->streamSizes, streamSizes, n * sizeof(std::int32_t));
    // The cleared memory supplies offsets[0] = 0, and each step adds the native size rounded to 8,
    // so offsets[count] ends as the size of the whole record. Particle properties of 12 and 16
    // bytes get offsets 0 and 16 and a total of 32.
    for (std::int32_t i = 0; i < count; ++i) {
        table->streamRounded[i] = static_cast<std::int32_t>(RoundUp(streamSizes[i], 4));
        table->offsets[i + 1] =
            table->offsets[i] + static_cast<std::int32_t>(RoundUp(
                                    ParticleNativeSize(emitterTable, ids[i], streamSizes[i]), kNativeAlignment));
    }
    return table;
}

// Words read into memory that grows as they arrive, so that a count the data does not back allocates
// little; null when they do not all arrive.
std::int32_t* ReadWords(Stream* stream, std::int32_t count)
{
    constexpr std::int32_t kPiece = 256;
    std::int32_t* words = nullptr;
    std::int32_t filled = 0;
    // The body runs once even for a count of zero, and the extra byte keeps that request from
    // being empty, so null stands for failure alone. A count of 600 arrives in pieces of 256, 256
    // and 88 words.
    do {
        const std::int32_t piece = count - filled < kPiece ? count - filled : kPiece;
        const auto bytes = static_cast<std::size_t>(filled + piece) * sizeof(std::int32_t) + 1;
        auto* grown = static_cast<std::int32_t*>(MemoryRealloc(words, bytes, kMemoryHintTemporary));
        // A failed reallocation leaves the old block alive, so it has to be freed here.
        if (!grown) {
            MemoryFree(words);
            return nullptr;
        }
        words = grown;
        if (piece > 0 && !StreamReadInt32(stream, words + filled, static_cast<std::uint32_t>(piece) * 4)) {
            MemoryFree(words);
            return nullptr;
        }
        filled += piece;
    } while (filled < count);
    return words;
}

// Pays no heed to the reference count; callers decide that. The hook runs first, while the table
// is still whole and in the ring.
void Free(ParticlePropertyTable* table)
{
    if (Particles().tableDestroyHook) {
        Particles().tableDestroyHook(table);
    }
    CircleRemove(Particles().tables, table);
    MemoryFree(table);
}

}  // namespace

std::int32_t ParticleNativeSize(bool emitterTable, std::int32_t id, std::int32_t streamSize)
{
    if (!emitterTable) {
        return streamSize;
    }
    for (const PointerRecord& record : kPointerRecords) {
        if (record.id == id && streamSize >= record.streamSize) {
            // Bytes beyond the known stream record are carried over to the native one: a standard
            // property of 180 stream bytes gets sizeof(StandardEmitter) + 8. A shorter record than
            // the known one keeps its stream size.
            return record.nativeSize + (streamSize - record.streamSize);
        }
    }
    return streamSize;
}

// Takes no reference. The table found may list its properties in another order than the caller's
// arrays, so positions must be asked for by id.
ParticlePropertyTable* ParticlePropertyTableFind(std::int32_t count, const std::int32_t* ids,
                                                 const std::int32_t* streamSizes)
{
    return CircleFind(Particles().tables,
                      [&](const ParticlePropertyTable* table) { return SameLayout(table, count, ids, streamSizes); });
}

ParticlePropertyTable* ParticlePropertyTableCreate(std::int32_t count, const std::int32_t* ids,
                                                   const std::int32_t* streamSizes)
{
    // The arrays are tested before Valid reads them; with a count of zero they may be null, since
    // no element is read.
    if (count < 0 || (count > 0 && (!ids || !streamSizes)) || !Valid(count, ids, streamSizes)) {
        return nullptr;
    }
    // A shared layout costs one more reference, so each successful call needs its own
    // ParticlePropertyTableDestroy. A new table already starts with a count of one.
    if (ParticlePropertyTable* shared = ParticlePropertyTableFind(count, ids, streamSizes)) {
        ++shared->refCount;
        return shared;
    }
    ParticlePropertyTable* table = Allocate(count, ids, streamSizes);
    if (table) {
        CircleAppend(Particles().tables, table);
    }
    return table;
}

int ParticlePropertyTableDestroy(ParticlePropertyTable* table)
{
    if (!table) {
        return 0;
    }
    if (--table->refCount <= 0) {
        Free(table);
    }
    return 1;
}

// Frees the tables still in the ring whatever their reference counts, so pointers to them are dead
// afterwards.
void ParticleTablesClose()
{
    while (ParticlePropertyTable* last = Particles().tables) {
        Free(last);
    }
}

// Leaves the given table and its reference count alone unless the result is that same layout, as
// when count is zero; then Create finds it shared and adds a reference. The caller owns the
// reference returned.
ParticlePropertyTable* ParticlePropertyTableExtend(ParticlePropertyTable* table, std::int32_t count,
                                                   const std::int32_t* ids, const std::int32_t* streamSizes)
{
    if (!table || count < 0) {
        return nullptr;
    }
    const std::int32_t total = table->count + count;
    auto* lists = static_cast<std::int32_t*>(
        MemoryAlloc(2 * static_cast<std::size_t>(total) * sizeof(std::int32_t) + 1, kMemoryHintTemporary));
    if (!lists) {
        return nullptr;
    }
    std::int32_t* allIds = lists;
    std::int32_t* allSizes = lists + total;
    std::memcpy(allIds, table->ids, static_cast<std::size_t>(table->count) * sizeof(std::int32_t));
    std::memcpy(allSizes, table->streamSizes, static_cast<std::size_t>(table->count) * sizeof(std::int32_t));
    ParticlePropertyTable* extended = nullptr;
    bool fresh = true;
    for (std::int32_t i = 0; i < count; ++i) {
        // Ids the table already has make the whole extension fail. Ids repeated within the new
        // list are left for Valid to catch in Create.
        fresh = fresh && ParticlePropertyTableGetIndex(table, ids[i]) < 0;
        allIds[table->count + i] = ids[i];
        allSizes[table->count + i] = streamSizes[i];
    }
    if (fresh) {
        extended = ParticlePropertyTableCreate(total, allIds, allSizes);
    }
    MemoryFree(lists);
    return extended;
}

// Takes no reference and returns the first match in the ring.
ParticlePropertyTable* ParticlePropertyTableFindByIdentifier(std::uint32_t identifier)
{
    return CircleFind(Particles().tables,
                      [identifier](const ParticlePropertyTable* table) { return table->identifier == identifier; });
}

std::int32_t ParticlePropertyTableGetIndex(const ParticlePropertyTable* table, std::int32_t id)
{
    if (!table) {
        return -1;
    }
    for (std::int32_t i = 0; i < table->count; ++i) {
        if (table->ids[i] == id) {
            return i;
        }
    }
    return -1;
}

std::int32_t ParticlePropertyTableGetOffset(const ParticlePropertyTable* table, std::int32_t id)
{
    // A null table also gives the index -1, so the table is not touched in that case.
    const std::int32_t index = ParticlePropertyTableGetIndex(table, id);
    return index < 0 ? -1 : table->offsets[index];
}

std::uint32_t ParticlePropertyTableStreamGetSize(const ParticlePropertyTable* table)
{
    return kChunkHeaderSize + kTableFixedBody + 8 * static_cast<std::uint32_t>(table->count);
}

const ParticlePropertyTable* ParticlePropertyTableStreamWrite(const ParticlePropertyTable* table, Stream* stream)
{
    const std::int32_t head[2] = {static_cast<std::int32_t>(table->identifier), table->count};
    const auto listBytes = static_cast<std::uint32_t>(table->count) * 4;
    // The chunk size excludes its own header: a table of three properties announces 8 + 3 * 8 = 32
    // bytes. The sizes go out as they were given, not rounded.
    const bool written =
        StreamWriteChunkHeader(stream, kChunkParticles, ParticlePropertyTableStreamGetSize(table) - kChunkHeaderSize,
                               kChunkWriteVersion, kChunkWriteBuild) &&
        StreamWriteInt32(stream, head, sizeof head) &&
        (listBytes == 0 ||
         (StreamWriteInt32(stream, table->ids, listBytes) && StreamWriteInt32(stream, table->streamSizes, listBytes)));
    return written ? table : nullptr;
}

ParticlePropertyTable* ParticlePropertyTableStreamRead(Stream* stream)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::int32_t head[2] = {0, 0};
    if (!StreamReadChunkHeaderInfo(stream, &type, &size, nullptr, nullptr)) {
        return nullptr;
    }
    if (type != kChunkParticles || size < kTableFixedBody || !StreamReadInt32(stream, head, sizeof head)) {
        WorldReportMalformed();
        return nullptr;
    }
    const std::int32_t count = head[1];
    // Each property takes 4 bytes of id and 4 of size, so the count is held against the bytes the
    // chunk has left. This also keeps the subtraction before StreamSkip from wrapping below zero.
    if (!CountFits(count, 8, size - kTableFixedBody)) {
        WorldReportMalformed();
        return nullptr;
    }
    std::int32_t* ids = ReadWords(stream, count);
    std::int32_t* sizes = ids ? ReadWords(stream, count) : nullptr;
    ParticlePropertyTable* table = nullptr;
    if (sizes) {
        // Old sizes are raised before the table is created, so that old and new streams share one
        // layout: 168 becomes 172, the size from which ParticleNativeSize uses the native record.
        // Sizes over the limit are left as they are, which avoids overflow and lets Valid refuse
        // them.
        if (Particles().readVersion <= 2 && IsEmitterTable(count, ids, sizes)) {
            for (std::int32_t i = 0; i < count; ++i) {
                const bool grows = ids[i] == kEmitterPropertyStandard && sizes[i] <= kLargestProperty;
                sizes[i] += grows ? kRotationSpeedBytes : 0;
            }
        }
        const std::uint32_t listBytes = static_cast<std::uint32_t>(count) * 8;
        // Bytes after the two lists are skipped, leaving the stream at the end of the chunk.
        table = StreamSkip(stream, size - kTableFixedBody - listBytes) ? ParticlePropertyTableCreate(count, ids, sizes)
                                                                       : nullptr;
        // A table can also be missing because the skip or an allocation failed; lists that Valid
        // accepts are not reported as malformed.
        if (!table && !Valid(count, ids, sizes)) {
            WorldReportMalformed();
        }
    }
    MemoryFree(ids);
    MemoryFree(sizes);
    if (!table) {
        return nullptr;
    }
    // The identifier from the file replaces the computed one, since records in the stream name the
    // table by it.
    table->identifier = static_cast<std::uint32_t>(head[0]);
    if (Particles().tableReadHook && !Particles().tableReadHook(table)) {
        // A refusal by the hook gives back the reference that Create took.
        ParticlePropertyTableDestroy(table);
        return nullptr;
    }
    return table;
}

}  // namespace ox
