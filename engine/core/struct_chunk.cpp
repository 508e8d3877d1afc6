/*
 * Reads the fixed record of a struct chunk in one call and leaves the stream right behind that
 * chunk.
 */
#include "engine/core/struct_chunk.h"

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/stream_typed.h"

namespace ox {

Stream* StreamReadStructChunk(Stream* stream, void* words, std::uint32_t length, std::uint32_t* bytesRead)
{
    std::uint32_t size;
    if (!StreamFindChunk(stream, kChunkStruct, &size, nullptr)) {
        return nullptr;
    }
    // The size test comes first because it keeps size - length from wrapping around.
    if (size < length || !StreamReadInt32(stream, words, length) || !StreamSkip(stream, size - length)) {
        ErrorReport(kPluginIdCore, kErrorRead);
        return nullptr;
    }
    *bytesRead = size + kChunkHeaderSize;
    return stream;
}

}  // namespace ox
