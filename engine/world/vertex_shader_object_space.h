#pragma once
// What callers of the generated shaders compute their constants with: the current object's world
// matrix, the combined object-to-clip transform for registers c0 to c3, directions, points and
// radii taken into object space, texture matrices, and the fog terms.

#include <cstdint>

#include "engine/core/vector_types.h"
#include "platform/d3d9/d3d9.h"

namespace ox {

struct Matrix;

// Copies the world matrix (rows right, up, at, position) and forgets what was derived from the last
// one; null means world space.
void VertexShaderSetObjectMatrix(const Matrix* matrix);
// The transposed product of the object matrix and the view and projection transforms the device
// was last given: the rows of registers c0 to c3.
void VertexShaderGetCombinedMatrix(float out[16]);
// Into object space, without translation; general inverses of directions are orthonormalised.
void VertexShaderObjectDirection(const Vector3* direction, Vector3* out);
void VertexShaderObjectPoint(const Vector3* point, Vector3* out);
// The world radius measured in object space; unchanged without a matrix or for an orthonormal one.
void VertexShaderObjectRadius(float radius, float* out);
// (the object's orthonormalised matrix × m) transposed, its last row (0, 0, 0, 1).
void VertexShaderGetTextureMatrix(const D3DMATRIX* matrix, float out[16]);
// (the object's orthonormalised matrix × the view transform × m) transposed, its last row (0, 0, 0, 1).
void VertexShaderGetViewTextureMatrix(const D3DMATRIX* matrix, float out[16]);

// The fog terms of the current camera and fog type into the register: linear x = -1 / (far - fog
// plane), y = far / (far - fog plane); exponential x = density × log2(e); exponential squared
// x = density × sqrt(log2(e)), which the text squares.
void VertexShaderSetFogConstants(std::uint32_t reg);

}  // namespace ox
