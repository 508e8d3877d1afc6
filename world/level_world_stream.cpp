#include "world/level_world_stream.h"

#include "engine/core/chunk.h"
#include "engine/core/stream.h"
#include "engine/core/stream_typed.h"
#include "engine/world/atomic.h"
#include "engine/world/world_ids.h"
#include "engine/world/world_stream.h"

#include <algorithm>
#include <vector>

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

namespace {

constexpr std::uint32_t kCopyPiece = 64 * 1024;

// The chunk body, copied a piece at a time so that a length the stream does not hold allocates no
// more than the stream gives; false when it gives less.
bool CopyBody(ox::Stream* stream, std::uint32_t length, std::vector<std::uint8_t>& body)
{
    while (body.size() < length) {
        const std::size_t at = body.size();
        const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(kCopyPiece, length - at));
        body.resize(at + piece);
        if (ox::StreamRead(stream, body.data() + at, piece) != piece) {
            return false;
        }
    }
    return true;
}

bool ReadRecord(ox::Stream* stream, SSectorLod& record)
{
    if (ox::StreamRead(stream, record.sectorData.data(), kSectorLodDataSize) != kSectorLodDataSize) {
        return false;
    }
    for (ox::Atomic*& mesh : record.meshes) {
        if (!ox::StreamFindChunk(stream, ox::kChunkAtomic, nullptr, nullptr)) {
            return false;
        }
        mesh = ox::AtomicStreamRead(stream);
        if (!mesh) {
            return false;
        }
    }
    return true;
}

}  // namespace

SSectorLod* SectorLodStreamRead(ox::Stream* stream, std::int32_t length)
{
    if (length < static_cast<std::int32_t>(kSectorLodDataSize)) {
        ox::WorldReportMalformed();
        return nullptr;
    }
    // The meshes are read from a memory copy of the body: the engine's readers bound the counts a
    // chunk claims by the bytes a memory stream has left, which a plug-in's view of its sub-chunk
    // cannot tell them.
    std::vector<std::uint8_t> body;
    if (!CopyBody(stream, static_cast<std::uint32_t>(length), body)) {
        ox::WorldReportMalformed();
        return nullptr;
    }
    SSectorLod* record = SectorLodCreate();
    if (!record) {
        return nullptr;
    }
    ox::StreamMemory memory{body.data(), static_cast<std::uint32_t>(body.size())};
    ox::Stream* bodyStream = ox::StreamOpen(ox::kStreamTypeMemory, ox::kStreamAccessRead, &memory);
    const bool read = bodyStream && ReadRecord(bodyStream, *record);
    if (bodyStream) {
        ox::StreamClose(bodyStream, nullptr);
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
