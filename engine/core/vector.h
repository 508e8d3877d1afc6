#pragma once
// The vector module (engine plug-in 0x401): table square roots, lengths, normalisation and the
// replaceable kernels that transform points and vectors by a matrix.

#include <cstdint>

#include "engine/core/vector_types.h"

namespace ox {

struct Matrix;

// Point and vector kernels take (destination, source, matrix); array kernels process count
// elements of 12 bytes each. Source and destination may be the same array.
using VectorTransformKernel = void (*)(Vector3* out, const Vector3* in, const Matrix* matrix);
using VectorTransformArrayKernel = void (*)(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);

// The built-in kernels, installed at module open and whenever a null kernel is installed.
void Vector3TransformPointPlain(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformPointsPlain(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);
void Vector3TransformVectorPlain(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformVectorsPlain(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);

// The module's area in the engine instance.
struct VectorModule {
    std::uint32_t* sqrtTable;
    std::uint32_t* inverseSqrtTable;
    VectorTransformKernel point;
    VectorTransformArrayKernel points;
    VectorTransformKernel vector;
    VectorTransformArrayKernel vectors;
};

void* VectorModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* VectorModuleClose(void* instance, std::int32_t offset, std::int32_t size);

std::int32_t VectorSetTransformKernels(VectorTransformKernel point, VectorTransformArrayKernel points,
                                       VectorTransformKernel vector, VectorTransformArrayKernel vectors);

float VectorSqrt(float value);
float VectorInverseSqrt(float value);

float Vector3Length(const Vector3* vector);
float Vector2Length(const Vector2* vector);
float Vector3Normalize(Vector3* out, const Vector3* in);
float Vector2Normalize(Vector2* out, const Vector2* in);
float Vector3NormalizeFast(Vector3* out, const Vector3* in);

Vector3* Vector3TransformPoint(Vector3* out, const Vector3* in, const Matrix* matrix);
Vector3* Vector3TransformPoints(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);
Vector3* Vector3TransformVector(Vector3* out, const Vector3* in, const Matrix* matrix);
Vector3* Vector3TransformVectors(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);

}  // namespace ox
