/*
 * Makes a copy of a geometry in which no vertex is shared between materials. Each triangle corner
 * becomes a sortable record; sorting by material and vertex puts equal pairs side by side, and
 * each distinct pair becomes one new vertex. The numbering runs twice, first to count the vertices
 * for the allocation, then to fill the triangles and the table from new to old vertex. That table
 * drives the copying of vertex data and is lent to the caller's callback before the meshes are
 * built.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/world/geometry.h"
#include "engine/world/world_ids.h"

namespace ox {

namespace {

constexpr MemoryHint kHintSplit = kMemoryHintTemporary | kChunkGeometry;
// Two bits hold corner numbers 0 to 2, leaving 30 for the triangle: corner 2 of triangle 5 is
// stored as 0x80000005.
constexpr std::uint32_t kCornerShift = 30;
constexpr std::uint32_t kTriangleMask = (1u << kCornerShift) - 1;

struct Corner {
    std::uint32_t triangleAndCorner;  // the corner number in the top two bits
    std::uint16_t material;
    std::uint16_t vertex;
};

void CopyVertexData(const Geometry* source, Geometry* split, const std::uint16_t* oldOf)
{
    const std::int32_t count = split->vertexCount;
    for (std::int32_t t = 0; t < source->morphTargetCount; ++t) {
        const MorphTarget& from = source->morphTargets[t];
        MorphTarget& to = split->morphTargets[t];
        for (std::int32_t v = 0; v < count; ++v) {
            if (to.positions && from.positions) {
                to.positions[v] = from.positions[oldOf[v]];
            }
            if (to.normals && from.normals) {
                to.normals[v] = from.normals[oldOf[v]];
            }
        }
        // The source's sphere is not reused, because vertices that no triangle names are dropped
        // from the split.
        MorphTargetCalcBoundingSphere(&to, &to.boundingSphere);
    }
    for (std::int32_t v = 0; v < count; ++v) {
        if (split->prelitColors && source->prelitColors) {
            split->prelitColors[v] = source->prelitColors[oldOf[v]];
        }
        for (std::int32_t set = 0; set < split->texCoordSetCount; ++set) {
            split->texCoords[set][v] = source->texCoords[set][oldOf[v]];
        }
    }
}

// Numbers the distinct (material, vertex) pairs of the sorted corners in order and writes each
// corner's new vertex into the split geometry; the pair count.
std::int32_t RenumberCorners(const Corner* corners, std::size_t count, Geometry* split, std::uint16_t* oldOf)
{
    // Example: triangles (0,1,2) with material 0 and (2,1,3) with material 1 sort to vertices
    // 0,1,2 then 1,2,3. They get numbers 0 to 5, the table becomes 0,1,2,1,2,3 and the second
    // triangle becomes (4,3,5).
    std::int32_t next = -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == 0 || corners[i].material != corners[i - 1].material || corners[i].vertex != corners[i - 1].vertex) {
            ++next;
            if (oldOf) {
                oldOf[next] = corners[i].vertex;
            }
        }
        if (split) {
            const std::uint32_t triangle = corners[i].triangleAndCorner & kTriangleMask;
            split->triangles[triangle].vertices[corners[i].triangleAndCorner >> kCornerShift] =
                static_cast<std::uint16_t>(next);
        }
    }
    return next + 1;
}

Geometry* MakeSplit(const Geometry* source, const Corner* corners, std::size_t cornerCount, std::uint16_t** oldOf)
{
    const std::int32_t vertexCount = RenumberCorners(corners, cornerCount, nullptr, nullptr);
    // The creation takes the number of texture coordinate sets from bits 16-23, so two sets add
    // 0x20000.
    const std::uint32_t flags =
        source->format | (static_cast<std::uint32_t>(source->texCoordSetCount) << kGeometrySetCountShift);
    Geometry* split = GeometryCreate(vertexCount, source->triangleCount, flags);
    if (!split) {
        return nullptr;
    }
    split->lockFlags = kGeometryLockAll;
    *oldOf = static_cast<std::uint16_t*>(
        MemoryAlloc(sizeof(std::uint16_t) * static_cast<std::size_t>(vertexCount) + 1, kHintSplit));
    if (!*oldOf || GeometryAddMorphTargets(split, source->morphTargetCount - 1) < 0 ||
        !MaterialListCopy(&split->materials, &source->materials)) {
        // The table is not freed here on any failure; the caller frees it through oldOf whether or
        // not a split comes back.
        if (!*oldOf) {
            ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        }
        GeometryDestroy(split);
        return nullptr;
    }
    RenumberCorners(corners, cornerCount, split, *oldOf);
    for (std::int32_t t = 0; t < source->triangleCount; ++t) {
        split->triangles[t].materialIndex = source->triangles[t].materialIndex;
    }
    CopyVertexData(source, split, *oldOf);
    const std::size_t pluginBytes = static_cast<std::size_t>(GeometryRegistry()->totalSize) - sizeof(Geometry);
    std::memcpy(reinterpret_cast<std::uint8_t*>(split) + sizeof(Geometry),
                reinterpret_cast<const std::uint8_t*>(source) + sizeof(Geometry), pluginBytes);
    return split;
}

}  // namespace

Geometry* GeometrySplitVerticesByMaterial(const Geometry* source, GeometrySplitCallback callback)
{
    if (!source->triangles) {
        ErrorReport(kPluginIdWorldErrors, kErrorInvalidValue);
        return nullptr;
    }
    const std::size_t cornerCount = 3 * static_cast<std::size_t>(source->triangleCount);
    // The extra byte keeps the request above zero when there are no triangles.
    auto* corners = static_cast<Corner*>(MemoryAlloc(sizeof(Corner) * cornerCount + 1, kHintSplit));
    if (!corners) {
        ErrorReport(kPluginIdWorldErrors, kErrorOutOfMemory);
        return nullptr;
    }
    for (std::int32_t t = 0; t < source->triangleCount; ++t) {
        for (std::uint32_t corner = 0; corner < 3; ++corner) {
            corners[3 * t + corner] = Corner{static_cast<std::uint32_t>(t) | (corner << kCornerShift),
                                             source->triangles[t].materialIndex, source->triangles[t].vertices[corner]};
        }
    }
    // The order among equal pairs does not matter, since they all receive the same new number.
    // Corners without a material sort last, as their index is 0xFFFF.
    std::sort(corners, corners + cornerCount, [](const Corner& a, const Corner& b) {
        return a.material != b.material ? a.material < b.material : a.vertex < b.vertex;
    });
    std::uint16_t* oldOf = nullptr;
    Geometry* split = MakeSplit(source, corners, cornerCount, &oldOf);
    MemoryFree(corners);
    // The table is freed right after this call, so a callback that needs it later must copy it.
    if (split && callback) {
        callback(source, split, oldOf, split->vertexCount);
    }
    MemoryFree(oldOf);
    if (split && !GeometryUnlock(split)) {
        GeometryDestroy(split);
        return nullptr;
    }
    return split;
}

}  // namespace ox
