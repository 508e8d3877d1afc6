// Tangents from the triangles of an instanced record: per-triangle texture-space directions summed
// at each vertex, vertices that share position, normal and a similar tangent welded together, then
// normalised and written with the vector writer.
#include "engine/world/vertex_tangents.h"

#include <cmath>
#include <vector>

#include "engine/core/memory.h"
#include "engine/world/instanced_geometry.h"
#include "engine/world/vertex_elements.h"

namespace ox {

namespace {

// Texture-space determinants at or below this size count as degenerate and are not divided by.
constexpr float kDeterminantEpsilon = 1e-12f;
constexpr float kSamePosition = 1e-6f;
// Cosine of about 0.8 degrees: normals must be nearly parallel to weld.
constexpr float kSameNormal = 0.9999f;
// Cosine of about 45.6 degrees, so tangents that point apart, as across a mirrored texture seam,
// stay separate.
constexpr float kSimilarTangent = 0.7f;

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Borrowed arrays of vertexCount elements each. Positions and uv must be present; normals take
// precedence over packed.
struct TangentInputs {
    const Vector3* positions;
    const Vector3* normals;
    const PackedNormal* packed;
    const TexCoords* uv;
    std::uint32_t vertexCount;
};

Vector3 NormalOf(const TangentInputs& in, std::uint32_t i)
{
    if (in.normals) {
        return in.normals[i];
    }
    if (in.packed) {
        return Vector3{in.packed[i].x / 128.0f, in.packed[i].y / 128.0f, in.packed[i].z / 128.0f};
    }
    // Without normals the dot product in SamePlace is 0, below its threshold, so no vertices are
    // welded.
    return Vector3{0, 0, 0};
}

void AddTriangle(const TangentInputs& in, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::vector<Vector3>* sums)
{
    // Checked before any array is read: a triangle with an index out of range is dropped whole.
    if (a >= in.vertexCount || b >= in.vertexCount || c >= in.vertexCount) {
        return;
    }
    const Vector3 e1 = Sub(in.positions[b], in.positions[a]);
    const Vector3 e2 = Sub(in.positions[c], in.positions[a]);
    const float ds1 = in.uv[b].u - in.uv[a].u;
    const float dt1 = in.uv[b].v - in.uv[a].v;
    const float ds2 = in.uv[c].u - in.uv[a].u;
    const float dt2 = in.uv[c].v - in.uv[a].v;
    // Twice the signed area of the triangle in texture space. It is negative for mirrored
    // coordinates, and near zero when the coordinates fix no direction.
    const float d = ds1 * dt2 - dt1 * ds2;
    if (std::fabs(d) <= kDeterminantEpsilon) {
        return;
    }
    // Solves e1 = ds1 * T + dt1 * B and e2 = ds2 * T + dt2 * B for T. With e1 = (2, 0, 0), e2 =
    // (0, 2, 0), ds1 = dt2 = 1 and dt1 = ds2 = 0, d is 1 and T is (2, 0, 0). T is left
    // unnormalised, so triangles with a larger position change per unit of u weigh more in the
    // sum.
    const Vector3 t{(e1.x * dt2 - e2.x * dt1) / d, (e1.y * dt2 - e2.y * dt1) / d, (e1.z * dt2 - e2.z * dt1) / d};
    for (const std::uint32_t v : {a, b, c}) {
        (*sums)[v] = Vector3{(*sums)[v].x + t.x, (*sums)[v].y + t.y, (*sums)[v].z + t.z};
    }
}

void AddMesh(const TangentInputs& in, const InstancedGeometry* record, const MeshDraw& mesh,
             const std::uint16_t* indices, std::vector<Vector3>* sums)
{
    const std::uint32_t count = indices ? mesh.indexCount : mesh.vertexRange;
    // Indices are relative to minVertex. Without an index array the vertices are taken in sequence
    // from there.
    const auto at = [&](std::uint32_t i) { return mesh.minVertex + (indices ? indices[mesh.startIndex + i] : i); };
    if (record->primitiveType == D3DPT_TRIANGLELIST) {
        // Writing the bound as i + 2 < count avoids unsigned wraparound for small counts and drops
        // a partial triangle: a count of 7 gives triangles at 0 and 3.
        for (std::uint32_t i = 0; i + 2 < count; i += 3) {
            AddTriangle(in, at(i), at(i + 1), at(i + 2), sums);
        }
        return;
    }
    if (record->primitiveType != D3DPT_TRIANGLESTRIP) {
        return;
    }
    for (std::uint32_t i = 0; i + 2 < count; ++i) {
        const std::uint32_t s0 = at(i);
        const std::uint32_t s1 = at(i + 1);
        const std::uint32_t s2 = at(i + 2);
        // Repeated indices only join strips together, yet each still counts as a step, so the
        // parity of i stays right for the triangles after them.
        if (s0 == s1 || s1 == s2 || s0 == s2) {
            continue;
        }
        // Every second strip triangle runs the other way round; reversing its corners keeps one
        // winding.
        if ((i & 1) != 0) {
            AddTriangle(in, s2, s1, s0, sums);
        } else {
            AddTriangle(in, s0, s1, s2, sums);
        }
    }
}

bool SamePlace(const TangentInputs& in, std::uint32_t i, std::uint32_t j)
{
    const Vector3 d = Sub(in.positions[i], in.positions[j]);
    return std::fabs(d.x) <= kSamePosition && std::fabs(d.y) <= kSamePosition && std::fabs(d.z) <= kSamePosition &&
           Dot(NormalOf(in, i), NormalOf(in, j)) >= kSameNormal;
}

bool Similar(const Vector3& a, const Vector3& b)
{
    const float lengths = std::sqrt(Dot(a, a) * Dot(b, b));
    // A zero tangent is similar to nothing, which also avoids a division by zero.
    return lengths > 0.0f && Dot(a, b) / lengths > kSimilarTangent;
}

}  // namespace

void VertexTangentsGenerate(std::uint8_t type, void* destination, const Vector3* positions, const Vector3* normals,
                            const PackedNormal* packedNormals, const TexCoords* texCoords,
                            const InstancedGeometry* record, std::uint32_t stride)
{
    const TangentInputs in{positions, normals, packedNormals, texCoords, record->vertexCount};
    std::vector<Vector3> sums(record->vertexCount, Vector3{0, 0, 0});
    void* locked = nullptr;
    const std::uint16_t* indices = nullptr;
    // Offset and size 0 lock the whole buffer. If the lock fails, indices stays null.
    if (record->indexBuffer && SUCCEEDED(record->indexBuffer->Lock(0, 0, &locked, D3DLOCK_READONLY))) {
        indices = static_cast<const std::uint16_t*>(locked);
    }
    const MeshDraw* meshes = InstancedGeometryMeshes(record);
    for (std::uint32_t m = 0; m < record->meshCount; ++m) {
        // A failed lock must not fall through to AddMesh, which would take the null array for
        // unindexed vertices and build the wrong triangles. The sums stay zero instead.
        if (record->indexBuffer && !indices) {
            break;
        }
        AddMesh(in, record, meshes[m], indices, &sums);
    }
    if (indices) {
        record->indexBuffer->Unlock();
    }
    std::vector<std::uint32_t> representative(record->vertexCount);
    for (std::uint32_t i = 0; i < record->vertexCount; ++i) {
        representative[i] = i;
    }
    // Compares each pair, so the cost grows with the square of the count: 1000 vertices make
    // 499,500 pairs.
    for (std::uint32_t i = 0; i < record->vertexCount; ++i) {
        for (std::uint32_t j = i + 1; j < record->vertexCount; ++j) {
            // An unclaimed j represents itself and so exceeds i, while one claimed earlier holds a
            // smaller index and is skipped. Each vertex is therefore added to one sum at most.
            if (representative[j] > i && SamePlace(in, i, j) && Similar(sums[i], sums[j])) {
                // The sum grows during the inner loop, so later candidates are compared with the
                // merged direction and the result depends on vertex order.
                sums[i] = Vector3{sums[i].x + sums[j].x, sums[i].y + sums[j].y, sums[i].z + sums[j].z};
                representative[j] = i;
            }
        }
    }
    std::vector<Vector3> tangents(record->vertexCount, Vector3{0, 0, 0});
    for (std::uint32_t i = 0; i < record->vertexCount; ++i) {
        if (representative[i] == i) {
            const float squared = Dot(sums[i], sums[i]);
            // A vertex that no usable triangle touched keeps a zero tangent.
            const float scale = squared > 0.0f ? 1.0f / std::sqrt(squared) : 0.0f;
            tangents[i] = Vector3{sums[i].x * scale, sums[i].y * scale, sums[i].z * scale};
        }
    }
    // Must run upwards. If 0 claimed 1 and 1 claimed 2, vertex 1 first copies from 0 and vertex 2
    // then gets the same tangent through 1.
    for (std::uint32_t i = 0; i < record->vertexCount; ++i) {
        tangents[i] = tangents[representative[i]];
    }
    VertexElementsWriteVectors(type, destination, tangents.data(), record->vertexCount, stride);
}

}  // namespace ox
