#pragma once
// The driver's vectorised transform kernels. Both sets compute the same single-precision sums;
// they differ only in how a result is stored (one 8-byte store for x and y, or three 4-byte stores).

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/vector.h"

namespace ox {

void Vector3TransformPointSSE(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformPointsSSE(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);
void Vector3TransformVectorSSE(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformVectorsSSE(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);

void Vector3TransformPointSSEScalar(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformPointsSSEScalar(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);
void Vector3TransformVectorSSEScalar(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformVectorsSSEScalar(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);

}  // namespace ox
