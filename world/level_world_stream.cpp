#include "world/level_world_stream.h"

#include "engine/core/chunk.h"
#include "engine/core/stream.h"
#include "engine/core/stream_typed.h"
#include "engine/world/atomic.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

namespace gd {

std::int32_t SectorLodStreamGetSize(const SSectorLod& record)
{
    std::uint32_t size = kSectorLodDataSize;
    for (const ox::Atomic* mesh : record.meshes) {
        if (mesh) {
            size += ox::kChunkHeaderSize + ox::AtomicStreamGetSize(mesh);
        }
    }
    return static_cast<std::int32_t>(size);
}

ox::Stream* SectorLodStreamWrite(const SSectorLod& record, ox::Stream* stream)
{
    if (!ox::StreamWrite(stream, record.sectorData.data(), kSectorLodDataSize)) {
        return nullptr;
    }
    for (const ox::Atomic* mesh : record.meshes) {
        if (!mesh || !ox::AtomicStreamWrite(mesh, stream)) {
            return nullptr;
        }
    }
    return stream;
}

SSectorLod* SectorLodStreamRead(ox::Stream* stream, std::int32_t length)
{
    if (length < static_cast<std::int32_t>(kSectorLodDataSize)) {
        ox::WorldReportMalformed();
        return nullptr;
    }
    SSectorLod* record = SectorLodCreate();
    if (!record) {
        return nullptr;
    }
    bool read = ox::StreamRead(stream, record->sectorData.data(), kSectorLodDataSize) == kSectorLodDataSize;
    for (ox::Atomic*& mesh : record->meshes) {
        read = read && ox::StreamFindChunk(stream, ox::kChunkAtomic, nullptr, nullptr);
        mesh = read ? ox::AtomicStreamRead(stream) : nullptr;
        read = read && mesh;
    }
    if (!read) {
        SectorLodDestroy(record);
        return nullptr;
    }
    return record;
}

ox::Stream* LevelWorldDataStreamWrite(const SLevelWorldData& data, ox::Stream* stream)
{
    return ox::StreamWriteInt32(stream, &data.extraInt, sizeof data.extraInt) &&
                   ox::StreamWriteReal(stream, &data.extraFloat, sizeof data.extraFloat)
               ? stream
               : nullptr;
}

ox::Stream* LevelWorldDataStreamRead(ox::Stream* stream, SLevelWorldData& data)
{
    std::int32_t extraInt = 0;
    float extraFloat = 0.0f;
    if (!ox::StreamReadInt32(stream, &extraInt, sizeof extraInt) ||
        !ox::StreamReadReal(stream, &extraFloat, sizeof extraFloat)) {
        return nullptr;
    }
    data.extraInt = extraInt;
    data.extraFloat = extraFloat;
    return stream;
}

}  // namespace gd
