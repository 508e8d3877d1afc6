#pragma once
// The geometry of one shadow volume: the lit faces of a shadow mesh pushed slightly away from the
// light, their copies pushed far away, and the quads joining the two along the silhouette edges,
// kept as a triangle list in model space and drawn into the stencil buffer.

#include "engine/core/immediate_3d.h"
#include "engine/core/matrix.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace ox {
struct Atomic;
}

namespace gd {

class CShadowSilhouette {
public:
    // How much the model must have turned before a build writes the volume again.
    enum EBuildKind {
        kBuildAlways = 0,
        kBuildOnSmallTurn = 1,
        kBuildOnTurn = 2
    };

    // A builder for the atomic's mesh, or none (with one warning) when the mesh has no positions, no
    // triangles or an index at or beyond its vertex count.
    static std::unique_ptr<CShadowSilhouette> Init(ox::Atomic* shadowAtomic);

    void Build(EBuildKind kind);
    // Draws the volume through the immediate 3D bracket, nudged away from the current view.
    void Render() const;

    std::int32_t GetVertexCount() const { return m_iVertexCount; }
    const ox::Immediate3DVertex* GetVertices() const { return m_vecVertices.data(); }
    std::size_t GetCapacity() const { return m_vecVertices.size(); }

private:
    explicit CShadowSilhouette(ox::Atomic* shadowAtomic);

    void Emit(float x, float y, float z);
    void ToggleEdge(std::uint16_t from, std::uint16_t to);

    std::vector<ox::Immediate3DVertex> m_vecVertices;
    std::int32_t m_iVertexCount = 0;
    std::int32_t m_iTriangleCount = 0;
    std::set<std::uint32_t> m_setEdges;
    ox::Atomic* m_pAtomic;
    ox::Matrix m_builtMatrix{};
};

}  // namespace gd
