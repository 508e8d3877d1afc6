#pragma once
// The geometry writers: a path's stroke or fill written as triangles into an engine geometry, with
// the same vertices immediate drawing gives, so that shapes can draw through the atomic render.

#include <cstdint>

#include "engine/toolkit2d/path2d.h"

namespace ox {

struct Material;

// Vertices and triangles a path adds to a geometry at the toolkit's current flatness; wide enough
// that no path's sum wraps.
struct Path2DGeometrySize {
    std::int64_t vertices;
    std::int64_t triangles;
};

// Where the next vertex and triangle go.
struct Path2DGeometryCursor {
    Geometry* geometry;
    std::int32_t vertex;
    std::int32_t triangle;
};

// 0 when flattening ran out of memory. Strokes count two vertices a point and two triangles a
// segment; fills the closed outlines of three points or more (without a closing duplicate), at most
// n - 2 triangles for n vertices.
int Path2DStrokeGeometrySize(const Path2D* path, Path2DGeometrySize* size);
int Path2DFillGeometrySize(const Path2D* path, Path2DGeometrySize* size);

// Write from the cursor on and advance it; every triangle takes the material. Vertex colours are the
// brush's only for a gradient brush, else opaque white (the material carries the colour). A fill
// advances the triangle cursor only by the triangles its outlines gave. Null when memory ran out.
Path2D* Path2DStrokeToGeometry(Path2D* path, const Brush2D* brush, Material* material, Path2DGeometryCursor* at);
Path2D* Path2DFillToGeometry(Path2D* path, const Brush2D* brush, Material* material, Path2DGeometryCursor* at);

}  // namespace ox
