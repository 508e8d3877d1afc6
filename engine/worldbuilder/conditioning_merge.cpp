/*
 * Merges the polygons of a conditioning mesh into larger faces and cuts those back into triangles.
 * The mesh is prepared and sorted, then a winged-edge structure is built from it, welded, merged
 * and written back, and ears are cut from polygons that still have more than three corners. The
 * winged faces refer to polygons by index, so the sort must come before the build and the array
 * must keep its order until the cutting ends.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/memory.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/conditioning_steps.h"
#include "engine/worldbuilder/winged_edge.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// Centroids closer than this in a coordinate sort as equal there.
constexpr float kSameCentroid = 0.01f;
// A later corner must beat the best cosine by this much, so near ties go to the corner met first.
constexpr float kBetterAngle = 0.001f;

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// Cosine of the angle at b between the directions to a and c: near 1 for a spike, 0 for a square
// corner, -1 for a straight run. An edge of no length counts as angle zero.
float Cosine(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 u = Minus(a, b);
    const Vector3 v = Minus(c, b);
    const float lengths = std::sqrt((u.x * u.x + u.y * u.y + u.z * u.z) * (v.x * v.x + v.y * v.y + v.z * v.z));
    return lengths > 0.0f ? (u.x * v.x + u.y * v.y + u.z * v.z) / lengths : 1.0f;
}

bool CentroidBefore(const ConditioningPolygon& a, const ConditioningPolygon& b)
{
    const auto differs = [](float p, float q) { return std::fabs(p - q) >= kSameCentroid; };
    if (differs(a.centroid.x, b.centroid.x)) {
        return a.centroid.x < b.centroid.x;
    }
    if (differs(a.centroid.z, b.centroid.z)) {
        return a.centroid.z < b.centroid.z;
    }
    return differs(a.centroid.y, b.centroid.y) && a.centroid.y < b.centroid.y;
}

// The centroid is the mean of at most the first three corners, so for larger polygons it is only a
// sort key. The sort moves whole records, so each index is written again to match its new place.
void SortByCentroid(ConditioningMesh* mesh)
{
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        Vector3 sum{0.0f, 0.0f, 0.0f};
        const std::int32_t corners = std::min(polygon.vertexCount, 3);
        for (std::int32_t c = 0; c < corners; ++c) {
            const Vector3& v = mesh->vertices[polygon.vertices[c]].position;
            sum = Vector3{sum.x + v.x, sum.y + v.y, sum.z + v.z};
        }
        const float n = corners > 0 ? static_cast<float>(corners) : 1.0f;
        polygon.centroid = Vector3{sum.x / n, sum.y / n, sum.z / n};
    }
    std::stable_sort(mesh->polygons, mesh->polygons + mesh->polygonCount, &CentroidBefore);
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        mesh->polygons[p].index = p;
    }
}

// The corner to cut next from a face's corner list, by the start strategy: on the first cut the
// qualifying corner with the smallest angle, later the first qualifying one, else the start.
std::int32_t EarToCut(const ConditioningMesh* mesh, const std::vector<std::int32_t>& corners, const Vector3& normal,
                      std::int32_t depth)
{
    const std::int32_t n = static_cast<std::int32_t>(corners.size());
    const std::int32_t strategy = ConditioningGetParameters()->earStart;
    // With strategy 1 the search alternates between the ends of the list: six corners start at 0
    // for depth 0, the five left start at 4 for depth 1.
    const std::int32_t start = strategy == 2 || (strategy == 1 && depth % 2 == 0) ? 0 : n - 1;
    // Wraps positions round the list, negative ones too: with five corners, -2 becomes 3.
    const auto at = [&](std::int32_t i) -> const Vector3& {
        return mesh->vertices[corners[static_cast<std::size_t>((i % n + n) % n)]].position;
    };
    std::int32_t best = -1;
    float bestCosine = -2.0f;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t c = start + k;
        // Cutting c makes c - 1 and c + 1 neighbours. A convex corner is still passed over when
        // both would then lie straight with the corners beyond them; in a quad those are the same
        // corner, and a flat triangle would remain.
        const bool qualifies = !WingedEdgeCornerReflex(at(c - 1), at(c), at(c + 1), normal, false) &&
                               !(WingedEdgeStraight(at(c - 1), at(c + 1), at(c + 2)) &&
                                 WingedEdgeStraight(at(c - 2), at(c - 1), at(c + 1)));
        if (!qualifies) {
            continue;
        }
        if (depth > 0) {
            return c % n;
        }
        const float cosine = Cosine(at(c - 1), at(c), at(c + 1));
        if (cosine > bestCosine + kBetterAngle) {
            bestCosine = cosine;
            best = c % n;
        }
    }
    // Some corner is returned even when none qualifies, so the caller's loop loses one corner per
    // cut and ends.
    return best >= 0 ? best : start % n;
}

// Cuts every face of four or more corners into triangles, each a new polygon of the face's
// material with a copy of its user data; false when memory runs out.
bool CutEars(ConditioningMesh* mesh, const WingedEdgeMesh& winged)
{
    std::int32_t extra = 0;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        extra += std::max(mesh->polygons[p].vertexCount - 3, 0);
    }
    // Room for the whole result is made up front: a face of six corners keeps its own record and
    // adds three. The cutting loop can then append without moving the array.
    void* grown = MemoryRealloc(mesh->polygons,
                                sizeof(ConditioningPolygon) * static_cast<std::size_t>(mesh->polygonCount + extra + 1),
                                kHintConditioningMesh);
    if (!grown) {
        return false;
    }
    mesh->polygons = static_cast<ConditioningPolygon*>(grown);
    for (std::int32_t f = 0; f < winged.faces.count; ++f) {
        const WingedFace& face = winged.faces.items[f];
        ConditioningPolygon* polygon = &mesh->polygons[face.polygon];
        std::vector<std::int32_t> corners(polygon->vertices, polygon->vertices + polygon->vertexCount);
        for (std::int32_t depth = 0; corners.size() > 3; ++depth) {
            const auto n = static_cast<std::int32_t>(corners.size());
            const std::int32_t c = EarToCut(mesh, corners, face.normal, depth);
            auto* triangle = static_cast<std::int32_t*>(MemoryAlloc(3 * sizeof(std::int32_t), kHintConditioningMesh));
            if (!triangle) {
                return false;
            }
            // Previous, cut and next corner keep the face's winding. For corners 0 1 2 3 and c = 0
            // this gives 3 0 1 and leaves 1 2 3.
            triangle[0] = corners[static_cast<std::size_t>((c + n - 1) % n)];
            triangle[1] = corners[static_cast<std::size_t>(c)];
            triangle[2] = corners[static_cast<std::size_t>((c + 1) % n)];
            polygon = &mesh->polygons[face.polygon];
            mesh->polygons[mesh->polygonCount] = ConditioningPolygon{
                mesh->polygonCount, polygon->materialIndex, triangle, 3, ConditioningCopyPolygonData(polygon->userData),
                polygon->centroid};
            ++mesh->polygonCount;
            corners.erase(corners.begin() + c);
        }
        std::copy(corners.begin(), corners.end(), polygon->vertices);
        polygon->vertexCount = static_cast<std::int32_t>(corners.size());
    }
    return true;
}

}  // namespace

bool ConditioningMergeMesh(ConditioningMesh* mesh)
{
    ConditioningNormalise(mesh);
    if (!ConditioningUnshare(mesh)) {
        return false;
    }
    ConditioningRecordTexCoordExtents(mesh);
    ConditioningLimitTexCoords(mesh);
    SortByCentroid(mesh);
    WingedEdgeMesh winged{};
    if (!WingedEdgeBuild(&winged, mesh)) {
        return false;
    }
    WingedEdgeWeldSeams(&winged);
    WingedEdgeMergeFaces(&winged);
    WingedEdgeCleanUp(&winged);
    // Ears are cut only after a successful write-back. The cutting still reads face normals and
    // polygon indices from the winged mesh, so that is freed afterwards, on success and failure
    // alike.
    const bool cut = WingedEdgeWriteBack(&winged) && CutEars(mesh, winged);
    WingedEdgeFree(&winged);
    if (!cut) {
        return false;
    }
    ConditioningRemoveDegeneratePolygons(mesh);
    ConditioningRemoveSmallPolygons(mesh, 0.0f);
    ConditioningCompact(mesh);
    ConditioningWeld(mesh, WeldTolerances{0.0f, 0.0f, 0.0f, 0.0f});
    ConditioningSplitByMaterial(mesh);
    ConditioningCompact(mesh);
    return true;
}

}  // namespace ox
