#pragma once
// The builder's working tree: partition nodes over build sectors. A build sector holds its own copy
// of the vertices and its polygons as runs of entries, one per corner naming a vertex of the
// sector, each run closed by an entry that names no vertex and carries the polygon's material and
// user data. Vertices are named by index, so the arrays may grow while polygons refer to them.

#include <cstdint>

#include "engine/core/bounding_box.h"
#include "engine/worldbuilder/grow_array.h"
#include "engine/worldbuilder/world_import.h"

namespace ox {

// The kind word of a leaf; a partition node holds its plane type there.
constexpr std::int32_t kBuildNodeLeaf = -2;
// The vertex word of the entry that closes a polygon.
constexpr std::int32_t kPolygonEnd = -1;

// Plane types: the byte offset of the coordinate in a vector.
constexpr std::int32_t kPlaneX = 0;
constexpr std::int32_t kPlaneY = 4;
constexpr std::int32_t kPlaneZ = 8;
constexpr std::int32_t kPlaneTypes[3] = {kPlaneX, kPlaneY, kPlaneZ};

// Sectors beyond these counts cannot become world sectors, whose counts are 16 bits.
constexpr std::int32_t kSectorMostVertices = 65535;
constexpr std::int32_t kSectorMostPolygons = 65535;
// The limits allow one vertex more than a world sector holds: such a sector is still split.
constexpr std::int32_t kLimitsMostVertices = 65536;

struct BuildNode {
    std::int32_t kind;  // kBuildNodeLeaf, or a partition node's plane type
};

struct PolygonEntry {
    std::int32_t vertex;         // kPolygonEnd closes the polygon
    std::int32_t materialIndex;  // in the closing entry
    void* userData;              // in the closing entry
};

struct BuildSector : BuildNode {
    GrowArray<WorldImportVertex> vertices;
    GrowArray<PolygonEntry> entries;
    std::int32_t polygonCount;
    BoundingBox box;
    float overhang;  // how far its polygons reach past the plane that made it
    std::int32_t materialCount;
};

struct PartitionNode : BuildNode {
    float value;
    BuildNode* left;  // the smaller coordinates
    BuildNode* right;
    float leftValue;   // value + the left child's overhang
    float rightValue;  // value - the right child's overhang
};

inline BuildSector* AsBuildSector(BuildNode* node)
{
    return static_cast<BuildSector*>(node);
}

inline PartitionNode* AsPartitionNode(BuildNode* node)
{
    return static_cast<PartitionNode*>(node);
}

// The coordinate of a plane type.
inline float AxisValue(const Vector3& v, std::int32_t planeType)
{
    return planeType == kPlaneX ? v.x : planeType == kPlaneY ? v.y : v.z;
}

inline float& AxisValue(Vector3& v, std::int32_t planeType)
{
    return planeType == kPlaneX ? v.x : planeType == kPlaneY ? v.y : v.z;
}

inline float BoxExtent(const BoundingBox& box, std::int32_t planeType)
{
    return AxisValue(box.sup, planeType) - AxisValue(box.inf, planeType);
}

// An empty leaf, or null with {0x181, out of memory}.
BuildSector* BuildSectorCreate();
// Frees the sector with the user data of its vertices and polygons.
void BuildSectorDestroy(BuildSector* sector);
// Frees a tree of nodes and sectors.
void BuildTreeDestroy(BuildNode* node);

// Appends a polygon's closing entry; false when the entries cannot grow.
bool BuildSectorClosePolygon(BuildSector* sector, std::int32_t materialIndex, void* userData);

// Calls visit(first corner entry, corner count, closing entry) for each polygon in order.
template <typename Visit> void BuildSectorForAllPolygons(const BuildSector* sector, Visit visit)
{
    const PolygonEntry* entries = sector->entries.items;
    std::int32_t first = 0;
    for (std::int32_t i = 0; i < sector->entries.count; ++i) {
        if (entries[i].vertex == kPolygonEnd) {
            visit(entries + first, i - first, entries[i]);
            first = i + 1;
        }
    }
}

// Triangles after triangulation: a polygon of n corners counts n - 2.
std::int64_t BuildSectorTriangleCount(const BuildSector* sector);
// The limits of the current parameters: at most 65,536 vertices, the most polygons and triangles
// per sector, and no extent beyond the largest.
bool BuildSectorMeetsLimits(const BuildSector* sector);

// Interpolation of the vertex attributes at t from a to b, as splits and repairs make new vertices:
// position and normal linearly, colours channel by channel, the sets in use; the user data through
// the interpolate function. The working words are cleared and the material word is kImportNoMaterial.
WorldImportVertex InterpolateImportVertex(const WorldImportVertex& a, const WorldImportVertex& b, float t,
                                          std::int32_t setCount);

}  // namespace ox
