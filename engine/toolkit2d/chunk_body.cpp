#include "engine/toolkit2d/chunk_body.h"

#include <algorithm>
#include <cmath>

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/matrix_stream.h"
#include "engine/core/memory.h"
#include "engine/core/stream_typed.h"
#include "engine/toolkit2d/toolkit2d_ids.h"
#include "engine/toolkits/file_functions.h"

namespace ox {

namespace {

constexpr std::uint32_t kUnbounded = 0xFFFFFFFFu;
// A stream whose end is unknown is read in pieces of growing size, so that a chunk lying about its size
// costs memory only for the bytes that really come.
constexpr std::uint32_t kFirstPiece = 64 * 1024;

bool Take(ChunkBody* body, std::uint32_t count, std::uint32_t size)
{
    if (!ChunkBodyHasRoom(body, count, size)) {
        return false;
    }
    body->left -= count * size;
    return true;
}

bool Fail(ChunkBody* body)
{
    body->failed = true;
    return false;
}

// The bytes the stream still holds, so that a chunk claiming more than there is can be refused
// before its counts are believed; unknown for a caller's own stream.
std::uint32_t StreamBytesLeft(Stream* stream)
{
    if (stream->type == kStreamTypeMemory) {
        return stream->memory.size - stream->memory.position;
    }
    if ((stream->type == kStreamTypeFileHandle || stream->type == kStreamTypeFileName) && stream->file != nullptr) {
        const long at = FileSystemFTell(stream->file);
        if (at < 0 || FileSystemFSeek(stream->file, 0, 2) != 0) {
            return kUnbounded;
        }
        const long end = FileSystemFTell(stream->file);
        FileSystemFSeek(stream->file, at, 0);
        return end >= at && end - at < static_cast<long>(kUnbounded) ? static_cast<std::uint32_t>(end - at)
                                                                     : kUnbounded;
    }
    return kUnbounded;
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool ChunkBodyOpen(ChunkBody* body, Stream* stream, std::uint32_t type, ChunkBody* enclosing)
{
    *body = ChunkBody{stream, 0, false};
    if (stream == nullptr || (enclosing != nullptr && enclosing->failed)) {
        return Fail(body);
    }
    std::uint32_t left = enclosing != nullptr ? enclosing->left : StreamBytesLeft(stream);
    for (;;) {
        if (left < kChunkHeaderSize) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
            break;
        }
        std::uint32_t found = 0;
        std::uint32_t size = 0;
        std::uint32_t version = 0;
        if (StreamReadChunkHeaderInfo(stream, &found, &size, &version, nullptr) == 0) {
            break;
        }
        left = left == kUnbounded ? left : left - kChunkHeaderSize;
        if (!ChunkVersionAccepted(version)) {
            ErrorReport(kPluginIdCore, kErrorBadChunkVersion);
            break;
        }
        if (left != kUnbounded && size > left) {
            ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
            break;
        }
        left = left == kUnbounded ? left : left - size;
        if (found == type) {
            body->left = size;
            if (enclosing != nullptr) {
                enclosing->left = left;
            }
            return true;
        }
        if (StreamSkip(stream, size) == nullptr) {
            break;
        }
    }
    if (enclosing != nullptr) {
        enclosing->failed = true;
    }
    return Fail(body);
}

bool ChunkBodyOpenNested(ChunkBody* nested, ChunkBody* enclosing, std::uint32_t type)
{
    return ChunkBodyOpen(nested, enclosing->stream, type, enclosing);
}

bool ChunkBodyHasRoom(ChunkBody* body, std::uint32_t count, std::uint32_t size)
{
    if (body->failed) {
        return false;
    }
    if (size != 0 && count > body->left / size) {
        ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
        return Fail(body);
    }
    return true;
}

bool ChunkBodyReadInt32FromStream(ChunkBody* body, std::int32_t* values, std::uint32_t count)
{
    if (!Take(body, count, 4)) {
        return false;
    }
    return count == 0 || StreamReadInt32(body->stream, values, count * 4) != nullptr || Fail(body);
}

bool ChunkBodyReadInt16FromStream(ChunkBody* body, std::int16_t* values, std::uint32_t count)
{
    if (!Take(body, count, 2)) {
        return false;
    }
    return count == 0 || StreamReadInt16(body->stream, values, count * 2) != nullptr || Fail(body);
}

bool ChunkBodyReadRealFromStream(ChunkBody* body, float* values, std::uint32_t count)
{
    if (!Take(body, count, 4)) {
        return false;
    }
    if (count != 0 && StreamReadReal(body->stream, values, count * 4) == nullptr) {
        return Fail(body);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return ChunkBodyRefuse(body);
        }
    }
    return true;
}

bool ChunkBodyReadBytesFromStream(ChunkBody* body, void* bytes, std::uint32_t count)
{
    if (!Take(body, count, 1)) {
        return false;
    }
    return count == 0 || StreamRead(body->stream, bytes, count) == count || Fail(body);
}

bool ChunkBodyFinish(ChunkBody* body)
{
    if (body->failed) {
        return false;
    }
    if (body->left > 0 && StreamSkip(body->stream, body->left) == nullptr) {
        return Fail(body);
    }
    body->left = 0;
    return true;
}

bool ChunkBodyReadMatrix(ChunkBody* body, Matrix* matrix)
{
    ChunkBody nested;
    if (!ChunkBodyOpenNested(&nested, body, kChunkMatrix)) {
        return false;
    }
    MatrixStreamStruct record;
    std::uint32_t bytesRead = 0;
    if (MatrixStreamReadStruct(body->stream, &record, &bytesRead) == nullptr) {
        body->failed = true;
        return false;
    }
    if (bytesRead > nested.left || !IsFinite(record.right) || !IsFinite(record.up) || !IsFinite(record.at) ||
        !IsFinite(record.pos)) {
        return ChunkBodyRefuse(body);
    }
    nested.left -= bytesRead;
    if (!ChunkBodyFinish(&nested)) {
        body->failed = true;
        return false;
    }
    *matrix = Matrix{};
    MatrixFromStreamStruct(&record, matrix);
    return true;
}

ChunkBodyMemory::ChunkBodyMemory() : stream{}, owned(nullptr) {}

ChunkBodyMemory::~ChunkBodyMemory()
{
    MemoryFree(owned);
}

bool ChunkBodyLoad(ChunkBody* body, ChunkBodyMemory* memory)
{
    if (body->failed) {
        return false;
    }
    Stream* source = body->stream;
    const std::uint32_t size = body->left;
    const std::uint8_t* bytes = nullptr;
    if (source->type == kStreamTypeMemory && source->access == kStreamAccessRead) {
        bytes = source->memory.buffer + source->memory.position;
        if (StreamSkip(source, size) == nullptr) {
            return Fail(body);
        }
    } else {
        std::uint64_t known = 0;
        const bool bounded = StreamBytesLeft(source, &known) && known >= size;
        std::uint32_t filled = 0;
        while (filled < size) {
            const std::uint32_t capacity = bounded ? size : std::min(size, std::max(kFirstPiece, 2 * filled));
            auto* grown = static_cast<std::uint8_t*>(MemoryRealloc(memory->owned, capacity, kHintToolkit2DGrow));
            if (grown == nullptr) {
                ErrorReport(kPluginIdToolkit2D, kErrorOutOfMemory);
                return Fail(body);
            }
            memory->owned = grown;
            const std::uint32_t read = StreamRead(source, grown + filled, capacity - filled);
            filled += read;
            if (filled < capacity) {
                // A caller's stream says nothing of its own when it ends early.
                ErrorReport(kPluginIdCore, kErrorRead);
                return Fail(body);
            }
        }
        bytes = memory->owned;
    }
    StreamMemory view{const_cast<std::uint8_t*>(bytes), size};
    if (StreamInitialize(&memory->stream, 0, kStreamTypeMemory, kStreamAccessRead, &view) == nullptr) {
        return Fail(body);
    }
    body->stream = &memory->stream;
    return true;
}

bool ChunkBodySplitOff(ChunkBody* body, std::uint32_t length, Stream* part)
{
    if (!ChunkBodyHasRoom(body, length, 1)) {
        return false;
    }
    Stream* whole = body->stream;
    if (whole->type != kStreamTypeMemory || whole->access != kStreamAccessRead) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return Fail(body);
    }
    StreamMemory view{whole->memory.buffer + whole->memory.position, length};
    if (StreamInitialize(part, 0, kStreamTypeMemory, kStreamAccessRead, &view) == nullptr ||
        StreamSkip(whole, length) == nullptr) {
        return Fail(body);
    }
    body->left -= length;
    return true;
}

bool ChunkBodyRefuse(ChunkBody* body)
{
    ErrorReport(kPluginIdToolkit2D, kErrorToolkit2DBadData);
    return Fail(body);
}

}  // namespace ox
