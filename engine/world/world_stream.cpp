/*
 * Gives the world chunk readers their shared checks and error report. A struct's size is compared
 * with its record before any of the body is copied, and byte claims and counts can be weighed
 * against what remains. A missing struct chunk answers null with no error recorded here, while a
 * bad body records one.
 */
#include "engine/world/world_stream.h"

#include <cstring>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"
#include "engine/world/world_ids.h"

namespace ox {

void WorldReportMalformed()
{
    ErrorReport(kPluginIdWorldErrors, kErrorRead);
}

Stream* WorldReadStructUpTo(Stream* stream, void* record, std::uint32_t recordSize, std::uint32_t* bodySize)
{
    std::uint32_t size;
    if (!StreamFindChunk(stream, kChunkStruct, &size, nullptr)) {
        return nullptr;
    }
    std::memset(record, 0, recordSize);
    if (size > recordSize) {
        WorldReportMalformed();
        return nullptr;
    }
    // A struct shorter than the record is accepted: the fields past its end keep their zeros.
    if (!StreamReadInt32(stream, record, size)) {
        WorldReportMalformed();
        return nullptr;
    }
    if (bodySize) {
        *bodySize = size;
    }
    return stream;
}

bool StreamMayHold(const Stream* stream, std::uint64_t bytes)
{
    std::uint64_t left = 0;
    if (stream->access != kStreamAccessRead || !StreamBytesLeft(stream, &left)) {
        return true;
    }
    return bytes <= left;
}

bool CountFits(std::int64_t count, std::uint64_t itemSize, std::uint64_t bytesLeft)
{
    return count >= 0 && static_cast<std::uint64_t>(count) * itemSize <= bytesLeft;
}

}  // namespace ox
