#pragma once
// A flat four-cornered mesh in one prelit colour, for picture tests that need a patch of known colour
// at a known place. Header-only: tests of several libraries build it.

#include <cstdint>

#include "engine/world/atomic.h"
#include "engine/world/geometry.h"
#include "engine/world/material.h"

namespace ox::test {

// Corners in the order bottom-left, bottom-right, top-left, top-right as the triangles (0, 1, 2) and
// (1, 3, 2) wind them; passing them in another order turns the face the other way.
inline Atomic* MakePrelitSquare(const Vector3 (&corners)[4], std::uint32_t colour, Material* material)
{
    Geometry* geometry = GeometryCreate(4, 2, kGeometryPositions | kGeometryPrelit);
    for (int v = 0; v < 4; ++v) {
        geometry->morphTargets[0].positions[v] = corners[v];
        geometry->prelitColors[v] = colour;
    }
    GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 1, 2);
    GeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
    GeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 1, 3, 2);
    GeometryTriangleSetMaterial(geometry, &geometry->triangles[1], material);
    MorphTargetCalcBoundingSphere(&geometry->morphTargets[0], &geometry->morphTargets[0].boundingSphere);
    GeometryUnlock(geometry);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, geometry, 0);
    GeometryDestroy(geometry);
    return atomic;
}

}  // namespace ox::test
