/*
 * Turns each face of four or more corners back into triangles by cutting off one corner at a time
 * until three are left. Room for all new polygons is reserved before the first cut, and the
 * cutting works on a copy of the face's corner list. Each chosen corner yields a triangle appended
 * to the mesh, and the last three corners go back into the face's own polygon.
 */
#include "engine/worldbuilder/ear_cutting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/vector_math.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// A corner beats the best so far when its cosine is larger by more than this.
constexpr float kBetterAngle = 0.001f;

// A larger cosine means a smaller angle at b. An edge without length gives 1, so such a corner
// ranks as the sharpest.
float Cosine(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 u = Vector3Difference(a, b);
    const Vector3 v = Vector3Difference(c, b);
    const float lengths = std::sqrt(Vector3Dot(u, u) * Vector3Dot(v, v));
    return lengths > 0.0f ? Vector3Dot(u, v) / lengths : 1.0f;
}

// The corner to cut next from a face's corner list, by the start strategy: on the first cut the
// qualifying corner with the smallest angle, later the first qualifying one, else the start.
std::int32_t EarToCut(const ConditioningMesh* mesh, const std::vector<std::int32_t>& corners, const Vector3& normal,
                      std::int32_t depth)
{
    const std::int32_t n = static_cast<std::int32_t>(corners.size());
    const std::int32_t strategy = ConditioningGetParameters()->earStart;
    // Strategy 1 starts at corner 0 on even cuts and at the last corner on odd ones; 2 keeps to
    // corner 0, other values to the last corner.
    const std::int32_t start = strategy == 2 || (strategy == 1 && depth % 2 == 0) ? 0 : n - 1;
    const auto at = [&](std::int32_t i) -> const Vector3& {
        return mesh->vertices[corners[static_cast<std::size_t>((i % n + n) % n)]].position;
    };
    std::int32_t best = -1;
    float bestCosine = -2.0f;
    for (std::int32_t k = 0; k < n; ++k) {
        // Cutting the ear at c runs the cut from its first vertex c - 1 to c + 1.
        const std::int32_t c = start + k;
        // With four corners left, c - 3 is c + 1, so both tests then look at corners of the
        // triangle that would remain.
        const bool leavesStraightPair =
            WingedEdgeStraight(at(c - 2), at(c - 1), at(c + 1)) && WingedEdgeStraight(at(c - 3), at(c - 2), at(c - 1));
        if (WingedEdgeCornerReflex(at(c - 1), at(c), at(c + 1), normal, false) || leavesStraightPair) {
            continue;
        }
        if (depth > 0) {
            return c % n;
        }
        const float cosine = Cosine(at(c - 1), at(c), at(c + 1));
        // On a square every cosine is about 0, so the first qualifying corner of the walk is kept
        // and the start strategy decides.
        if (cosine > bestCosine + kBetterAngle) {
            bestCosine = cosine;
            best = c % n;
        }
    }
    return best >= 0 ? best : start % n;
}

}  // namespace

bool ConditioningCutEars(ConditioningMesh* mesh, const WingedEdgeMesh& winged)
{
    std::int32_t extra = 0;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        // A polygon of n corners makes n - 2 triangles and keeps one itself, so six corners add
        // three polygons. Reserving them all at once keeps polygon pointers valid while triangles
        // are appended.
        extra += std::max(mesh->polygons[p].vertexCount - 3, 0);
    }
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
            triangle[0] = corners[static_cast<std::size_t>((c + n - 1) % n)];
            triangle[1] = corners[static_cast<std::size_t>(c)];
            triangle[2] = corners[static_cast<std::size_t>((c + 1) % n)];
            polygon = &mesh->polygons[face.polygon];
            // The centroid is the face polygon's, not worked out anew for the triangle.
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

}  // namespace ox
