/*
 * Writes the layout's arrays one after another, not interleaved, so a reader finds each from the
 * point count: with 4 points the normals start at byte 16 and the types at 64.
 */
#include "content/builder/surface_grid_file.h"

#include "content/builder/little_endian_bytes.h"

namespace content {

std::vector<std::uint8_t> SurfaceGridBytes(const SLevelLayout& layout)
{
    std::vector<std::uint8_t> bytes;
    // 4 bytes of height, 12 of normal and 1 of type per point.
    bytes.reserve(17 * layout.heights.size());
    for (const float height : layout.heights) {
        AppendFloat(bytes, height);
    }
    for (const SPoint& normal : layout.normals) {
        AppendFloat(bytes, normal.x);
        AppendFloat(bytes, normal.y);
        AppendFloat(bytes, normal.z);
    }
    bytes.insert(bytes.end(), layout.surfaceTypes.begin(), layout.surfaceTypes.end());
    return bytes;
}

}  // namespace content
