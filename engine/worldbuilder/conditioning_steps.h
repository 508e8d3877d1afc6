#pragma once
// The conditioning steps, each over the whole mesh, and the two complete sequences built from them.
// A step that runs out of memory returns without changing the mesh; the unshare step and the
// sequences then answer false.

#include <cstdint>

#include "engine/worldbuilder/conditioning_mesh.h"

namespace ox {

// A tolerance of -1 leaves that attribute out of the weld.
struct WeldTolerances {
    float position;
    float normalDegrees;
    float texCoord;
    float color;  // in units of a channel's full range
};

// Normals shorter than 0.0001 are left as they are; answers how many were.
std::int32_t ConditioningNormalise(ConditioningMesh* mesh);
// Vertices that agree within the tolerances become one; the polygons are re-indexed.
void ConditioningWeld(ConditioningMesh* mesh, const WeldTolerances& tolerances);
// Polygons whose area (fan triangles under 0.0001 counting 0) is not above the threshold go.
void ConditioningRemoveSmallPolygons(ConditioningMesh* mesh, float threshold);
// Repeated corners and corners within 0.005 of a straight line go, and polygons left with fewer
// than three corners.
void ConditioningRemoveDegeneratePolygons(ConditioningMesh* mesh);
// A polygon over the same corners in the same cyclic order as an earlier one goes.
void ConditioningRemoveDuplicatePolygons(ConditioningMesh* mesh);
// Every polygon corner gets its own copy of its vertex.
bool ConditioningUnshare(ConditioningMesh* mesh);
// A vertex used by polygons of several materials gets a copy for each further material.
void ConditioningSplitByMaterial(ConditioningMesh* mesh);
// Vertices no polygon uses go; indices are renumbered. Polygons without corners go too.
void ConditioningCompact(ConditioningMesh* mesh);
// Shifts each polygon's switched-on texture coordinates by whole units into the range of the
// parameters (or of the material's recorded extents); a range narrower than 1 does nothing.
void ConditioningLimitTexCoords(ConditioningMesh* mesh);
// Each material's plug-in data gets the extents of its polygons' texture coordinates.
void ConditioningRecordTexCoordExtents(ConditioningMesh* mesh);
// Each coordinate loses its remainder modulo the step.
void ConditioningSnapPositions(ConditioningMesh* mesh, float step);
void ConditioningSnapTexCoords(ConditioningMesh* mesh, float step);

// Normalise, weld by position and by the switched-on attributes, remove degenerate, duplicate and
// small polygons, unshare, limit texture coordinates, weld exactly, split by material, compact.
bool ConditioningCleanMesh(ConditioningMesh* mesh);

// Normalise, unshare, record and limit texture coordinates, sort the polygons by centroid, weld
// seams and merge coplanar faces over a winged-edge structure, cut the merged faces into triangles
// again, then remove degenerate and empty polygons, compact, weld exactly and split by material.
bool ConditioningMergeMesh(ConditioningMesh* mesh);

// The area of the polygon's fan triangles, each under 0.0001 counting 0.
float ConditioningPolygonArea(const ConditioningMesh* mesh, const ConditioningPolygon& polygon);

}  // namespace ox
