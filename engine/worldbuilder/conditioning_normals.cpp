/*
 * Gives each vertex a normal from the polygons around it in two passes: corners first add weighted
 * directions to their vertices, then the sums are brought to unit length. The mesh is changed in
 * place and handed back, so the function also fits the signature of a conditioning hook.
 */
#include <cmath>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/worldbuilder/conditioning_mesh.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

namespace {

// Shorter normals are taken as no direction at all.
constexpr float kShortest = 0.0001f;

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

}  // namespace

ConditioningMesh* ConditioningComputeNormals(ConditioningMesh* mesh)
{
    const auto count = static_cast<std::size_t>(mesh->vertexCount);
    auto* lastFace =
        static_cast<Vector3*>(MemoryCalloc(count ? count : 1, sizeof(Vector3), kHintConditioningTemporary));
    if (!lastFace) {
        // Without memory the mesh goes back with its old normals, which are cleared only after
        // this point.
        return mesh;
    }
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        mesh->vertices[i].normal = Vector3{0.0f, 0.0f, 0.0f};
    }
    for (std::int32_t p = 0; p < mesh->polygonCount; ++p) {
        const ConditioningPolygon& polygon = mesh->polygons[p];
        const std::int32_t n = polygon.vertexCount;
        for (std::int32_t c = 0; c < n; ++c) {
            const Vector3& a = mesh->vertices[polygon.vertices[(c + n - 1) % n]].position;
            ConditioningVertex& corner = mesh->vertices[polygon.vertices[c]];
            const Vector3& b = corner.position;
            const Vector3& next = mesh->vertices[polygon.vertices[(c + 1) % n]].position;
            const Vector3 e1 = Minus(b, a);
            const Vector3 e2 = Minus(next, b);
            const Vector3 face = Cross(e1, e2);
            const float length = Length(face);
            // Collinear corners and tiny edges give no usable direction, and the division below
            // needs a length well above zero.
            if (length < kShortest) {
                continue;
            }
            const Vector3 unit{face.x / length, face.y / length, face.z / length};
            lastFace[polygon.vertices[c]] = unit;
            // The angle inside the corner; e1 runs into b, so the dot product is negated. A square
            // corner gives atan2(1, 0), a quarter turn, and a square split along its diagonal
            // still adds the same there, as 45 + 45 degrees.
            const float angle = std::atan2(length, -(e1.x * e2.x + e1.y * e2.y + e1.z * e2.z));
            corner.normal = Vector3{corner.normal.x + unit.x * angle, corner.normal.y + unit.y * angle,
                                    corner.normal.z + unit.z * angle};
        }
    }
    for (std::int32_t i = 0; i < mesh->vertexCount; ++i) {
        Vector3& normal = mesh->vertices[i].normal;
        const float length = Length(normal);
        if (length >= kShortest) {
            normal = Vector3{normal.x / length, normal.y / length, normal.z / length};
        } else {
            // Reached when opposite directions cancel out; a vertex that no usable corner touched
            // gets zero.
            normal = lastFace[i];
        }
    }
    MemoryFree(lastFace);
    return mesh;
}

}  // namespace ox
