#pragma once
// The winged-edge structure the polygon merge works on: a loop of half-edges per face, twins
// between the faces that share an edge. Records name each other by index, never by address, so the
// arrays may grow while they link to each other. A record a step removes gets a negative state.

#include <cstdint>

#include "engine/worldbuilder/conditioning_mesh.h"
#include "engine/worldbuilder/grow_array.h"

namespace ox {

constexpr std::int32_t kNoHalfEdge = -1;

enum WingedEdgeKind : std::int32_t {
    kEdgeOpen = 0,    // no twin: an open boundary
    kEdgeSeam = 1,    // a twin over separate copies of the same positions
    kEdgeShared = 2,  // a twin over the same vertices
};

struct WingedHalfEdge {
    std::int32_t twin;
    std::int32_t kind;
    std::int32_t vertex;  // the corner at which it ends
    std::int32_t face;
    std::int32_t next;
    std::int32_t previous;
    float state;  // negative once removed
};

struct WingedFace {
    std::int32_t halfEdge;  // one of its loop
    std::int32_t polygon;
    Vector3 normal;
    float stamp;  // negative once joined into another face
};

struct WingedEdgeMesh {
    ConditioningMesh* mesh;
    GrowArray<WingedHalfEdge> halfEdges;
    GrowArray<WingedFace> faces;
};

// The structure of the mesh's polygons, twins found among vertices within the position tolerance;
// false when memory runs out (the structure then freed).
bool WingedEdgeBuild(WingedEdgeMesh* winged, ConditioningMesh* mesh);
void WingedEdgeFree(WingedEdgeMesh* winged);

// The vertex a half-edge starts at.
std::int32_t WingedEdgeStart(const WingedEdgeMesh* winged, std::int32_t halfEdge);

// Seam half-edges whose two sides may be one become shared: texture coordinates that differ by whole
// repeats are first moved on the twin's side (over every face reached from it through shared edges,
// if the texture repeats and the range allows), then the twin's copies are replaced by the
// half-edge's own vertices in every polygon. Answers how many were welded.
std::int32_t WingedEdgeWeldSeams(WingedEdgeMesh* winged);
// Neighbouring coplanar faces of one material and one attribute mapping become one convex face;
// where the joined loop then runs straight through a vertex of open boundary edges, or of edges
// shared with one other face, the vertex leaves the loops. Answers how many were joined.
std::int32_t WingedEdgeMergeFaces(WingedEdgeMesh* winged);
// The final clean-up with the boundary mode 0: every vertex on a straight run of its loop goes, seams
// included; with another mode nothing changes.
void WingedEdgeCleanUp(WingedEdgeMesh* winged);
// Rewrites each live face's polygon from its loop, and empties the polygons of joined faces; false
// when memory runs out.
bool WingedEdgeWriteBack(WingedEdgeMesh* winged);

}  // namespace ox

namespace ox {

// The corner test at b between a and c on a face of normal n: reflex when the three points are
// distinct, the corner is not straight and it turns against the normal; coincident points count as
// reflex when asked.
bool WingedEdgeCornerReflex(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal,
                            bool coincidentReflex);
// Three points on one line within the merge tolerance, in either direction.
bool WingedEdgeStraight(const Vector3& a, const Vector3& b, const Vector3& c);

}  // namespace ox
