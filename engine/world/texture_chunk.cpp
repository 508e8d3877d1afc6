/*
 * Measures a texture chunk and reads one so that a missing image passes, telling it from a real
 * failure by the error the read leaves behind.
 */
#include "engine/world/texture_chunk.h"

#include "engine/core/chunk.h"
#include "engine/core/error.h"
#include "engine/core/texture.h"
#include "engine/core/texture_stream.h"

namespace ox {

std::uint32_t TextureChunkSizeWithHeader(const Texture* texture)
{
    return kChunkHeaderSize + TextureStreamGetSize(texture);
}

bool TextureChunkReadTolerant(Stream* stream, Texture** texture)
{
    *texture = nullptr;
    if (!StreamFindChunk(stream, kChunkTexture, nullptr, nullptr)) {
        return false;
    }
    // Fetched before the read, so that an error already waiting is known afterwards and can be put
    // back in place of a newer one.
    EngineError before{};
    ErrorGet(&before);
    *texture = TextureStreamRead(stream);
    EngineError error{0, kErrorNone};
    if (!*texture) {
        ErrorGet(&error);
    }
    const bool read = *texture || error.code == kErrorNone || error.code == kErrorTextureNotRead;
    // The first error stays first; a tolerated one is forgotten.
    if (before.code != kErrorNone) {
        ErrorSet(&before);
    } else if (!read) {
        ErrorSet(&error);
    }
    return read;
}

}  // namespace ox
