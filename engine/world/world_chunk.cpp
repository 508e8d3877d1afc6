/*
 * Derives vertex layout figures from a format word: the bytes one vertex takes and how many
 * texture sets it has.
 */
#include "engine/world/world_chunk.h"

namespace ox {

std::uint32_t WorldVertexSize(std::uint32_t format, std::int32_t texCoordSetCount)
{
    // Normals, prelit colours and two sets give 12 + 4 + 4 + 16 = 36 bytes.
    return 12 + ((format & kGeometryNormals) != 0 ? 4 : 0) + ((format & kGeometryPrelit) != 0 ? 4 : 0) +
           8 * static_cast<std::uint32_t>(texCoordSetCount);
}

std::int32_t WorldTexCoordSetCount(std::uint32_t format)
{
    const std::uint32_t count = (format & kGeometrySetCountMask) >> kGeometrySetCountShift;
    if (count != 0) {
        return static_cast<std::int32_t>(count);
    }
    if ((format & kGeometryTextured2) != 0) {
        return 2;
    }
    return (format & kGeometryTextured) != 0 ? 1 : 0;
}

}  // namespace ox
