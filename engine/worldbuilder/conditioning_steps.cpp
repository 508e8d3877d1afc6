/*
 * Cleans an indexed polygon mesh by redirecting corner indices first and discarding data
 * afterwards. The welds point polygon corners at a kept vertex, the unshare and split steps append
 * vertex copies, and compacting drops whatever no corner refers to and renumbers the rest.
 * Polygons are removed through one helper that closes the gaps in place. Limits for texture
 * coordinates come from the process-wide parameters or from extents recorded on the materials. The
 * steps depend on each other's results, so the sequence at the end fixes their order.
 */
#include "engine/worldbuilder/conditioning_steps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/core/memory.h"
#include "engine/worldbuilder/conditioning_parameters.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

constexpr float kShortest = 0.0001f;
constexpr float kSmallestTriangle = 0.0001f;
// Bounds the sine of the turn at a corner, so turns below about 0.29 degrees count as straight.
constexpr float kStraight = 0.005f;
// Normals this close in direction count as the same; shorter ones have no direction to compare.
constexpr float kSameDirection = 0.999995f;
constexpr float kShortestCompared = 0.01f;
constexpr float kRadiansToDegrees = 57.29578f;

Vector3 Minus(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Within(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

bool NormalsAgree(const Vector3& a, const Vector3& b, float degrees)
{
    const float la = Length(a);
    const float lb = Length(b);
    if (la < kShortestCompared || lb < kShortestCompared) {
        return true;
    }
    const float cosine = Dot(a, b) / (la * lb);
    // Cosines from 0.999995 up count as angle 0, so even a tolerance of 0 accepts normals about
    // 0.18 degrees apart. The clamp keeps the cosine of opposite normals, rounded just below -1,
    // from giving NaN.
    const float angle =
        cosine >= kSameDirection ? 0.0f : std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kRadiansToDegrees;
    return angle <= degrees;
}

// Position is compared axis by axis, so the accepted region around a vertex is a box, not a
// sphere. Neither material nor user data is compared, so vertices differing just in those can
// weld.
bool Compatible(const ConditioningVertex& a, const ConditioningVertex& b, const WeldTolerances& t)
{
    if (!Within(a.position.x, b.position.x, t.position) || !Within(a.position.y, b.position.y, t.position) ||
        !Within(a.position.z, b.position.z, t.position)) {
        return false;
    }
    if (t.normalDegrees >= 0.0f && !NormalsAgree(a.normal, b.normal, t.normalDegrees)) {
        return false;
    }
    if (t.texCoord >= 0.0f) {
        for (std::int32_t set = 0; set < kImportTexCoordSets; ++set) {
            if (!Within(a.texCoords[set].u, b.texCoords[set].u, t.texCoord) ||
                !Within(a.texCoords[set].v, b.texCoords[set].v, t.texCoord)) {
                return false;
            }
        }
    }
    if (t.color >= 0.0f) {
        const std::uint8_t* ca = &a.prelitColor.red;
        const std::uint8_t* cb = &b.prelitColor.red;
        for (std::int32_t c = 0; c < 4; ++c) {
            // The four channels are read in a row from red. A tolerance of 0.1 accepts a
            // difference of 25 (25 / 255 is about 0.098) and refuses 26 (about 0.102).
            if (std::fabs(static_cast<float>(ca[c]) - static_cast<float>(cb[c])) / 255.0f > t.color) {
                return false;
            }
        }
    }
    return true;
}

template <typename Visit> void ForAllCorners(ConditioningMesh* mesh, Visit visit)
{
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        for (std::int32_t c = 0; c < polygon.vertexCount; ++c) {
            visit(polygon, polygon.vertices[c]);
        }
    }
}

// Drops the polygons the predicate picks, keeping the order of the rest.
template <typename Drop> void RemovePolygons(ConditioningMesh* mesh, Drop drop)
{
    // The next free slot never passes p, so nothing unread is overwritten. The predicate runs once
    // for each polygon in ascending order, which the duplicate test relies on because it remembers
    // earlier polygons.
    std::int32_t kept = 0;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        if (drop(polygon)) {
            ConditioningPolygonEmpty(&polygon);
            continue;
        }
        polygon.index = kept;
        // The struct moves with its corner pointer. If polygon 1 of three is dropped, polygon 2
        // lands in slot 1 while slot 2 still holds the same pointer, so slots past the new count
        // must not be released.
        mesh->polygons[kept++] = polygon;
    }
    mesh->polygonCount = kept;
}

// Appends a copy of the vertex (its user data copied) and answers its index, or -1.
std::int32_t CopyVertex(ConditioningMesh* mesh, std::int32_t from, std::int32_t* capacity)
{
    if (mesh->vertexCount == *capacity) {
        // Grows by half, but by at least 64: 100 becomes 164 and 200 becomes 300. The block may
        // move, so callers must not use a vertex reference taken before the call.
        const std::int32_t grown = *capacity + std::max(*capacity / 2, 64);
        void* block = MemoryRealloc(mesh->vertices, sizeof(ConditioningVertex) * static_cast<std::size_t>(grown),
                                    kHintConditioningMesh);
        if (!block) {
            return -1;
        }
        mesh->vertices = static_cast<ConditioningVertex*>(block);
        *capacity = grown;
    }
    ConditioningVertex copy = mesh->vertices[from];
    copy.index = mesh->vertexCount;
    // The polygon list stays with the source vertex; with a shared pointer, compacting could free
    // it twice.
    copy.polygons = nullptr;
    copy.polygonCount = 0;
    copy.userData = ConditioningCopyVertexData(copy.userData);
    mesh->vertices[mesh->vertexCount] = copy;
    return mesh->vertexCount++;
}

float Remainder(float value, float step)
{
    return step > 0.0f ? value - std::fmod(value, step) : value;
}

// The range texture coordinates of the set are limited to for the polygon's material.
bool LimitRange(const ConditioningMesh* mesh, const ConditioningPolygon& polygon, std::int32_t set, bool isU,
                float* lowest, float* highest)
{
    const ConditioningParameters* parameters = ConditioningGetParameters();
    *lowest = parameters->texCoordLowest;
    *highest = parameters->texCoordHighest;
    UVRange range{};
    if (parameters->useMaterialExtents != 0 && polygon.materialIndex >= 0 &&
        polygon.materialIndex < mesh->materials.count &&
        ConditioningMaterialGetUVRange(mesh->materials.materials[polygon.materialIndex], set, &range)) {
        *lowest = isU ? range.smallestU : range.smallestV;
        *highest = isU ? range.largestU : range.largestV;
    }
    // Whole-unit shifts can bring any value into a range at least 1 wide, but not always into a
    // narrower one: for 0 to 0.5, the value 0.7 would become -0.3.
    return *highest - *lowest >= 1.0f;
}

}  // namespace

std::int32_t ConditioningNormalise(ConditioningMesh* mesh)
{
    std::int32_t failed = 0;
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        Vector3& normal = mesh->vertices[i].normal;
        const float length = Length(normal);
        // Dividing by so small a length would give a meaningless direction. Left as it is, the
        // normal is also too short for the weld to compare, so it agrees with any other.
        if (length < kShortest) {
            ++failed;
            continue;
        }
        normal = Vector3{normal.x / length, normal.y / length, normal.z / length};
    }
    return failed;
}

// Sweeps the vertices in order of x and makes the first unclaimed one the keeper of the compatible
// ones within reach. Just the polygon corners change: the vertices given up stay in the array
// until compacting. Every corner index must lie below the vertex count.
void ConditioningWeld(ConditioningMesh* mesh, const WeldTolerances& tolerances)
{
    const auto count = static_cast<std::size_t>(mesh->vertexCount);
    auto* order =
        static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * (count ? count : 1), kHintConditioningTemporary));
    auto* mapped =
        static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * (count ? count : 1), kHintConditioningTemporary));
    if (!order || !mapped) {
        MemoryFree(order);
        MemoryFree(mapped);
        return;
    }
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        order[i] = i;
        mapped[i] = -1;
    }
    const ConditioningVertex* vertices = mesh->vertices;
    std::sort(order, order + count, [vertices](std::int32_t a, std::int32_t b) {
        return vertices[a].position.x < vertices[b].position.x ||
               (vertices[a].position.x == vertices[b].position.x && a < b);
    });
    const float reach = std::max(tolerances.position, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t keeper = order[i];
        if (mapped[keeper] >= 0) {
            continue;
        }
        mapped[keeper] = keeper;
        for (std::size_t j = i + 1; j < count && vertices[order[j]].position.x - vertices[keeper].position.x <= reach;
             ++j) {
            // Candidates are compared with the keeper, not with each other, so welds do not chain.
            // With a tolerance of 0.1 and x values 0, 0.08 and 0.16, the second joins the first
            // and the third becomes its own keeper.
            if (mapped[order[j]] < 0 && Compatible(vertices[keeper], vertices[order[j]], tolerances)) {
                mapped[order[j]] = keeper;
            }
        }
    }
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        for (std::int32_t c = 0; c < polygon.vertexCount; ++c) {
            polygon.vertices[c] = mapped[polygon.vertices[c]];
        }
    }
    MemoryFree(order);
    MemoryFree(mapped);
}

float ConditioningPolygonArea(const ConditioningMesh* mesh, const ConditioningPolygon& polygon)
{
    float area = 0.0f;
    // The fan starts at corner 0, and fewer than three corners give 0. Slivers are dropped before
    // adding, so ten triangles of 0.00009 give 0, not 0.0009.
    for (std::int32_t i = 2; i < polygon.vertexCount; ++i) {
        const Vector3& a = mesh->vertices[polygon.vertices[0]].position;
        const Vector3& b = mesh->vertices[polygon.vertices[i - 1]].position;
        const Vector3& c = mesh->vertices[polygon.vertices[i]].position;
        const float triangle = 0.5f * Length(Cross(Minus(b, a), Minus(c, a)));
        area += triangle < kSmallestTriangle ? 0.0f : triangle;
    }
    return area;
}

void ConditioningRemoveSmallPolygons(ConditioningMesh* mesh, float threshold)
{
    RemovePolygons(mesh, [&](const ConditioningPolygon& polygon) {
        // The negated comparison also removes a polygon whose area is NaN, which a plain "not
        // above" test would keep.
        return !(ConditioningPolygonArea(mesh, polygon) > threshold);
    });
}

void ConditioningRemoveDegeneratePolygons(ConditioningMesh* mesh)
{
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        // Repeated corners first, then corners on a straight line between their neighbours, until
        // none is left to take away.
        for (bool changed = true; changed && polygon.vertexCount >= 3;) {
            changed = false;
            const std::int32_t n = polygon.vertexCount;
            for (std::int32_t c = 0; c < n; ++c) {
                const std::int32_t before = polygon.vertices[(c + n - 1) % n];
                const std::int32_t at = polygon.vertices[c];
                const std::int32_t after = polygon.vertices[(c + 1) % n];
                // Of two equal neighbours the earlier goes: corners 4, 7, 7, 9 become 4, 7, 9.
                bool drop = at == after;
                if (!drop && before != at) {
                    const Vector3 in = Minus(mesh->vertices[at].position, mesh->vertices[before].position);
                    const Vector3 out = Minus(mesh->vertices[after].position, mesh->vertices[at].position);
                    const float lengths = Length(in) * Length(out);
                    // The cross product over the lengths is the sine of the turn. A spike that
                    // doubles back has the same small sine, but its dot product is negative, so it
                    // stays; corners where the outline runs on forwards go.
                    drop = lengths > 0.0f && Length(Cross(in, out)) / lengths < kStraight && Dot(in, out) > 0.0f;
                }
                if (drop) {
                    std::memmove(polygon.vertices + c, polygon.vertices + c + 1,
                                 sizeof(std::int32_t) * static_cast<std::size_t>(n - c - 1));
                    --polygon.vertexCount;
                    changed = true;
                    break;
                }
            }
        }
    }
    RemovePolygons(mesh, [](const ConditioningPolygon& polygon) { return polygon.vertexCount < 3; });
}

void ConditioningRemoveDuplicatePolygons(ConditioningMesh* mesh)
{
    // The corners from the smallest index on, in their cyclic order, name a polygon.
    std::map<std::vector<std::int32_t>, std::int32_t> seen;
    // Corners 5, 2, 9 and 9, 5, 2 both give the key 2, 9, 5. The reverse winding 9, 2, 5 gives 2,
    // 5, 9, so back-to-back polygons both stay. The material is not in the key, so it does not
    // keep two polygons apart.
    RemovePolygons(mesh, [&](const ConditioningPolygon& polygon) {
        if (polygon.vertexCount == 0) {
            return false;
        }
        const std::int32_t* corners = polygon.vertices;
        const std::int32_t* first = std::min_element(corners, corners + polygon.vertexCount);
        std::vector<std::int32_t> key(first, corners + polygon.vertexCount);
        key.insert(key.end(), corners, first);
        return !seen.emplace(key, 0).second;
    });
}

bool ConditioningUnshare(ConditioningMesh* mesh)
{
    const std::int32_t original = mesh->vertexCount;
    auto* used = static_cast<std::uint8_t*>(
        MemoryCalloc(static_cast<std::size_t>(original ? original : 1), 1, kHintConditioningTemporary));
    if (!used) {
        return false;
    }
    std::int32_t capacity = mesh->vertexCount;
    bool made = true;
    for (std::int32_t p = 0; made && p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        for (std::int32_t c = 0; made && c < polygon.vertexCount; ++c) {
            std::int32_t& corner = polygon.vertices[c];
            // The first corner to use a vertex keeps it, so a vertex used by four corners gains
            // three copies. Each corner is visited once, so the index of a copy is never looked up
            // in these flags.
            if (!used[corner]) {
                used[corner] = 1;
                continue;
            }
            const std::int32_t copy = CopyVertex(mesh, corner, &capacity);
            made = copy >= 0;
            if (made) {
                corner = copy;
            }
        }
    }
    MemoryFree(used);
    return made;
}

void ConditioningSplitByMaterial(ConditioningMesh* mesh)
{
    // The copy of each vertex for each further material, found again for the polygons that follow.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> copies;
    const std::int32_t original = mesh->vertexCount;
    for (std::int32_t i = 0; i < original; ++i) {
        mesh->vertices[i].materialIndex = -1;
    }
    std::int32_t capacity = mesh->vertexCount;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        for (std::int32_t c = 0; c < polygon.vertexCount; ++c) {
            std::int32_t& corner = polygon.vertices[c];
            ConditioningVertex& vertex = mesh->vertices[corner];
            if (vertex.materialIndex < 0 || vertex.materialIndex == polygon.materialIndex) {
                vertex.materialIndex = polygon.materialIndex;
                continue;
            }
            // For vertex 5 used by polygons of materials 0, 1 and 1, the first claims it, the
            // second gets a copy and the third finds that copy here, so polygons of one material
            // go on sharing.
            const auto key = std::make_pair(corner, polygon.materialIndex);
            const auto found = copies.find(key);
            if (found != copies.end()) {
                corner = found->second;
                continue;
            }
            // This can move the vertex block, so the vertex reference above is unusable
            // afterwards; the corner reference points into the polygon's own list and stays valid.
            const std::int32_t copy = CopyVertex(mesh, corner, &capacity);
            if (copy < 0) {
                return;
            }
            mesh->vertices[copy].materialIndex = polygon.materialIndex;
            copies.emplace(key, copy);
            corner = copy;
        }
    }
}

void ConditioningCompact(ConditioningMesh* mesh)
{
    RemovePolygons(mesh, [](const ConditioningPolygon& polygon) { return polygon.vertexCount == 0; });
    const auto count = static_cast<std::size_t>(mesh->vertexCount);
    auto* number =
        static_cast<std::int32_t*>(MemoryAlloc(sizeof(std::int32_t) * (count ? count : 1), kHintConditioningTemporary));
    if (!number) {
        return;
    }
    std::fill(number, number + count, -1);
    ForAllCorners(mesh, [number](ConditioningPolygon&, std::int32_t corner) { number[corner] = 0; });
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        ConditioningVertex& vertex = mesh->vertices[i];
        if (number[i] < 0) {
            MemoryFree(vertex.polygons);
            ConditioningDestroyVertexData(vertex.userData);
            continue;
        }
        // With vertices 1 and 3 of five unused, 0, 2 and 4 become 0, 1 and 2. Slots are filled
        // from the front, never ahead of the vertex being read.
        number[i] = kept;
        vertex.index = kept;
        mesh->vertices[kept++] = vertex;
    }
    mesh->vertexCount = kept;
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        ConditioningPolygon& polygon = mesh->polygons[p];
        for (std::int32_t c = 0; c < polygon.vertexCount; ++c) {
            polygon.vertices[c] = number[polygon.vertices[c]];
        }
    }
    MemoryFree(number);
}

// Each polygon shifts as a whole, u and v separately, so its mapping is not distorted. The shift
// is written to the vertices, so unshare first: on a shared vertex it would move a neighbouring
// polygon's coordinates as well.
void ConditioningLimitTexCoords(ConditioningMesh* mesh)
{
    const ConditioningParameters* parameters = ConditioningGetParameters();
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        const ConditioningPolygon& polygon = mesh->polygons[p];
        for (std::int32_t set = 0; set < mesh->texCoordSetCount && set < kImportTexCoordSets; ++set) {
            if (parameters->limitSets[set] == 0 || polygon.vertexCount == 0) {
                continue;
            }
            for (const bool isU : {true, false}) {
                float lowest = 0.0f;
                float highest = 0.0f;
                if (!LimitRange(mesh, polygon, set, isU, &lowest, &highest)) {
                    continue;
                }
                float smallest = FLT_MAX;
                float largest = -FLT_MAX;
                for (std::int32_t c = 0; c < polygon.vertexCount; ++c) {
                    const TexCoords& t = mesh->vertices[polygon.vertices[c]].texCoords[set];
                    smallest = std::min(smallest, isU ? t.u : t.v);
                    largest = std::max(largest, isU ? t.u : t.v);
                }
                float shift = 0.0f;
                // Rounding up gives the fewest whole units that bring the offending end inside.
                // For a range of -4 to 4, coordinates from 5.2 to 5.7 overshoot by 1.7 and move by
                // -2, to 3.2 and 3.7. With both ends outside, the lower one decides.
                if (smallest < lowest) {
                    shift = std::ceil(lowest - smallest);
                } else if (largest > highest) {
                    shift = -std::ceil(largest - highest);
                }
                for (std::int32_t c = 0; shift != 0.0f && c < polygon.vertexCount; ++c) {
                    TexCoords& t = mesh->vertices[polygon.vertices[c]].texCoords[set];
                    (isU ? t.u : t.v) += shift;
                }
            }
        }
    }
}

void ConditioningRecordTexCoordExtents(ConditioningMesh* mesh)
{
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        const ConditioningPolygon& polygon = mesh->polygons[p];
        if (polygon.materialIndex < 0 || polygon.materialIndex >= mesh->materials.count) {
            continue;
        }
        Material* material = mesh->materials.materials[polygon.materialIndex];
        for (std::int32_t set = 0; set < mesh->texCoordSetCount && set < kImportTexCoordSets; ++set) {
            UVRange range{};
            // Starts from what the material already holds, so extents widen from polygon to
            // polygon and from call to call. A false answer ends the whole step, not just this
            // polygon.
            if (!ConditioningMaterialGetUVRange(material, set, &range)) {
                return;
            }
            for (std::int32_t c = 0; c < polygon.vertexCount; ++c) {
                const TexCoords& t = mesh->vertices[polygon.vertices[c]].texCoords[set];
                range = UVRange{std::max(range.largestU, t.u), std::min(range.smallestU, t.u),
                                std::max(range.largestV, t.v), std::min(range.smallestV, t.v)};
            }
            ConditioningMaterialSetUVRange(material, set, range);
        }
    }
}

void ConditioningSnapPositions(ConditioningMesh* mesh, float step)
{
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        Vector3& p = mesh->vertices[i].position;
        p = Vector3{Remainder(p.x, step), Remainder(p.y, step), Remainder(p.z, step)};
    }
}

void ConditioningSnapTexCoords(ConditioningMesh* mesh, float step)
{
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        for (TexCoords& t : mesh->vertices[i].texCoords) {
            t = TexCoords{Remainder(t.u, step), Remainder(t.v, step)};
        }
    }
}

bool ConditioningCleanMesh(ConditioningMesh* mesh)
{
    const ConditioningParameters* p = ConditioningGetParameters();
    ConditioningNormalise(mesh);
    // Compares position alone, so corners that meet at a place share one vertex, whose other
    // attributes then stand for all of them.
    ConditioningWeld(mesh, WeldTolerances{p->positionTolerance, -1.0f, -1.0f, -1.0f});
    ConditioningWeld(mesh, WeldTolerances{p->positionTolerance,
                                          (p->weldAttributes & kWeldNormals) != 0 ? p->normalTolerance : -1.0f,
                                          (p->weldAttributes & kWeldTexCoords) != 0 ? p->texCoordTolerance : -1.0f,
                                          (p->weldAttributes & kWeldColors) != 0 ? p->colorTolerance : -1.0f});
    // Goes before the duplicate test, which compares whole corner lists: 4, 7, 7, 9 matches 4, 7,
    // 9 only once the repeat is gone.
    ConditioningRemoveDegeneratePolygons(mesh);
    ConditioningRemoveDuplicatePolygons(mesh);
    if (p->smallestArea >= 0.0f) {
        ConditioningRemoveSmallPolygons(mesh, p->smallestArea);
    }
    if (!ConditioningUnshare(mesh)) {
        return false;
    }
    ConditioningLimitTexCoords(mesh);
    // Joins the unshared copies again where they are still equal; where neighbouring polygons were
    // shifted by different amounts, the vertices stay apart.
    ConditioningWeld(mesh, WeldTolerances{0.0f, 0.0f, 0.0f, 0.0f});
    // Follows the last weld, which would join the copies for different materials again. Compacting
    // then clears the vertices the welds left unused.
    ConditioningSplitByMaterial(mesh);
    ConditioningCompact(mesh);
    return true;
}

}  // namespace ox
