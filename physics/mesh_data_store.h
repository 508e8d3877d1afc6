#pragma once

#include <ode/ode.h>

#include <unordered_map>

namespace gd {

struct CCollisionMesh;

// One ODE triangle-mesh data object per collision mesh, shared by every geom built from that mesh, so
// that respawning vehicles do not make new ones. The objects live until the level's spaces, and with
// them every mesh geom, are gone. ODE reads the mesh's arrays in place: the mesh must outlive them.
class CMeshDataStore {
public:
    CMeshDataStore() = default;
    ~CMeshDataStore();

    CMeshDataStore(const CMeshDataStore&) = delete;
    CMeshDataStore& operator=(const CMeshDataStore&) = delete;

    // The mesh's data, built on first use. Null, with a warning naming the builder, for a mesh ODE
    // cannot take: no triangles, counts beyond the arrays, an index outside the vertices, or a vertex
    // coordinate that is not finite.
    dTriMeshDataID Get(const CCollisionMesh& mesh, const char* builder);

    // Only once no geom uses them any more.
    void DestroyAll();

private:
    std::unordered_map<const CCollisionMesh*, dTriMeshDataID> m_data;
};

}  // namespace gd
