/*
 * Builds ODE's triangle data for collision meshes on first request and hands the same data to each
 * later request for that mesh. Entries are keyed by the mesh's address, and ODE reads the vertex
 * and index arrays in place, so a mesh must stay put and unchanged while its entry exists. A mesh
 * is checked in full before ODE sees it, and a refused one yields null with a warning. Geoms built
 * on the data must be gone before it is destroyed.
 */
#include "physics/mesh_data_store.h"

#include "physics/build_checks.h"
#include "presentation/models/collision_mesh.h"

#include <climits>
#include <cmath>
#include <string>

namespace gd {

namespace {

// Bytes from one vertex or triangle to the next: a vertex's three floats fill 12 of its 16, a
// triangle's three 32-bit indices all 12.
constexpr int kVertexStride = 16;
constexpr int kTriangleStride = 12;

// Why ODE cannot take the mesh; empty when it can.
std::string MeshFault(const CCollisionMesh& mesh)
{
    if (mesh.triangleCount == 0) {
        return "the collision mesh has no triangles";
    }
    // Checked ahead of the loops below, which index the arrays up to these counts.
    if (mesh.vertexCount > mesh.vertices.size() || mesh.triangleCount > mesh.triangles.size()) {
        return "the collision mesh claims " + std::to_string(mesh.vertexCount) + " vertices and " +
               std::to_string(mesh.triangleCount) + " triangles but holds " + std::to_string(mesh.vertices.size()) +
               " and " + std::to_string(mesh.triangles.size());
    }
    // ODE takes the counts as int, and the index count is three per triangle: 715,827,882
    // triangles give 2,147,483,646 indices, which still fits.
    if (mesh.vertexCount > INT_MAX || mesh.triangleCount > INT_MAX / 3) {
        return "the collision mesh is too large";
    }
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        const auto& vertex = mesh.vertices[v];
        if (!std::isfinite(vertex[0]) || !std::isfinite(vertex[1]) || !std::isfinite(vertex[2])) {
            return "vertex " + std::to_string(v) + " of the collision mesh is not finite";
        }
    }
    for (std::uint32_t t = 0; t < mesh.triangleCount; ++t) {
        for (const std::int32_t index : mesh.triangles[t]) {
            if (index < 0 || static_cast<std::uint32_t>(index) >= mesh.vertexCount) {
                return "triangle " + std::to_string(t) + " of the collision mesh names vertex " +
                       std::to_string(index) + " of " + std::to_string(mesh.vertexCount);
            }
        }
    }
    return {};
}

}  // namespace

CMeshDataStore::~CMeshDataStore()
{
    DestroyAll();
}

dTriMeshDataID CMeshDataStore::Get(const CCollisionMesh& mesh, const char* builder)
{
    const auto found = m_data.find(&mesh);
    if (found != m_data.end()) {
        return found->second;
    }
    const std::string fault = MeshFault(mesh);
    if (!fault.empty()) {
        // A refusal is not stored, so asking again checks and warns again.
        WarnBuildRefused(builder, fault);
        return nullptr;
    }
    const dTriMeshDataID data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(data, mesh.vertices.data(), kVertexStride, static_cast<int>(mesh.vertexCount),
                                mesh.triangles.data(), static_cast<int>(mesh.triangleCount) * 3, kTriangleStride);
    m_data.emplace(&mesh, data);
    return data;
}

void CMeshDataStore::DestroyAll()
{
    for (const auto& entry : m_data) {
        dGeomTriMeshDataDestroy(entry.second);
    }
    // Emptied so that the destructor, running after an explicit call, does not destroy the same
    // data twice.
    m_data.clear();
}

}  // namespace gd
