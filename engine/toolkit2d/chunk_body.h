#pragma once
// Reading the body of one 2D chunk with its size as the bound: every count, length and nested
// chunk is checked against the bytes the body has left before anything is allocated or read. A
// failed read sets the engine error slot and makes every later read of the body fail too.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/matrix.h"
#include "engine/core/stream.h"

namespace ox {

struct ChunkBody {
    Stream* stream;
    std::uint32_t left;  // bytes of the body not yet read
    bool failed;
};

// Finds the next chunk of the type (others are skipped) and opens its body; a chunk reaching past
// the bytes the enclosing body has left (null outside any body) is refused.
bool ChunkBodyOpen(ChunkBody* body, Stream* stream, std::uint32_t type, ChunkBody* enclosing);
// Refuses (and fails the body) unless count x size bytes are left.
bool ChunkBodyHasRoom(ChunkBody* body, std::uint32_t count, std::uint32_t size);
// Through the stream, each read with its checks; the inline readers below call these unless the bytes
// are at hand in memory.
bool ChunkBodyReadInt32FromStream(ChunkBody* body, std::int32_t* values, std::uint32_t count);
bool ChunkBodyReadInt16FromStream(ChunkBody* body, std::int16_t* values, std::uint32_t count);
bool ChunkBodyReadRealFromStream(ChunkBody* body, float* values, std::uint32_t count);
bool ChunkBodyReadBytesFromStream(ChunkBody* body, void* bytes, std::uint32_t count);
// Skips what the body has left, so that the stream stands after the chunk.
bool ChunkBodyFinish(ChunkBody* body);
// Fails the body with the bad-data error.
bool ChunkBodyRefuse(ChunkBody* body);

// Takes the next bytes straight from a body held in memory, sparing a stream call per field; false,
// leaving everything as it was, when they are not all there (the stream read then decides).
inline bool ChunkBodyTakeFromMemory(ChunkBody* body, void* out, std::uint64_t bytes)
{
    Stream* stream = body->stream;
    if (body->failed || bytes > body->left || stream->type != kStreamTypeMemory ||
        stream->access != kStreamAccessRead || bytes > stream->memory.size - stream->memory.position) {
        return false;
    }
    if (bytes != 0) {
        std::memcpy(out, stream->memory.buffer + stream->memory.position, bytes);
    }
    stream->memory.position += static_cast<std::uint32_t>(bytes);
    body->left -= static_cast<std::uint32_t>(bytes);
    return true;
}

inline bool ChunkBodyReadInt32(ChunkBody* body, std::int32_t* values, std::uint32_t count)
{
    return ChunkBodyTakeFromMemory(body, values, std::uint64_t{count} * 4) ||
           ChunkBodyReadInt32FromStream(body, values, count);
}

inline bool ChunkBodyReadInt16(ChunkBody* body, std::int16_t* values, std::uint32_t count)
{
    return ChunkBodyTakeFromMemory(body, values, std::uint64_t{count} * 2) ||
           ChunkBodyReadInt16FromStream(body, values, count);
}

// Every value must be finite.
inline bool ChunkBodyReadReal(ChunkBody* body, float* values, std::uint32_t count)
{
    if (!ChunkBodyTakeFromMemory(body, values, std::uint64_t{count} * 4)) {
        return ChunkBodyReadRealFromStream(body, values, count);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return ChunkBodyRefuse(body);
        }
    }
    return true;
}

inline bool ChunkBodyReadBytes(ChunkBody* body, void* bytes, std::uint32_t count)
{
    return ChunkBodyTakeFromMemory(body, bytes, count) || ChunkBodyReadBytesFromStream(body, bytes, count);
}

// A nested chunk's header, its size checked against the enclosing body, which it then leaves.
bool ChunkBodyOpenNested(ChunkBody* nested, ChunkBody* enclosing, std::uint32_t type);
// A nested matrix chunk: its struct must lie within the bytes the chunk's header gives and its rows be
// finite, or the body is refused; an orthonormal-flagged matrix is orthonormalised.
bool ChunkBodyReadMatrix(ChunkBody* body, Matrix* matrix);

// A body decoded from memory, where every field costs a copy instead of a call into a file: the bytes
// are read in one go, or used in place when the stream already holds them in memory.
struct ChunkBodyMemory {
    Stream stream;
    std::uint8_t* owned;  // the bytes read from a file or custom stream
    ChunkBodyMemory();
    ~ChunkBodyMemory();
    ChunkBodyMemory(const ChunkBodyMemory&) = delete;
    ChunkBodyMemory& operator=(const ChunkBodyMemory&) = delete;
};
// Moves what the body has left into memory and points the body at it; the stream it came from stands
// after the chunk. A stream ending early fails the body.
bool ChunkBodyLoad(ChunkBody* body, ChunkBodyMemory* memory);
// A memory stream over the next length bytes of a loaded body, which leaves them: a nested reader that
// finds its own chunk cannot read past them.
bool ChunkBodySplitOff(ChunkBody* body, std::uint32_t length, Stream* part);

}  // namespace ox
