#pragma once
// The driver's transform kernels for processors without SSE: the sums of the vectorised kernels,
// evaluated on the x87 unit (long double), in the precision its control word sets (single precision
// from device start), each result rounded to a float when stored. Every kernel may write over its
// input.

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/vector.h"

namespace ox {

void Vector3TransformPointX87(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformPointsX87(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);
void Vector3TransformVectorX87(Vector3* out, const Vector3* in, const Matrix* matrix);
void Vector3TransformVectorsX87(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix);

// out = a x b as affine matrices: a's rows times b's 3 x 3 part, and b's position added to a's
// transformed position. Only the twelve x, y, z values of out are written; out may be a or b.
void MatrixMultiplyX87(Matrix* out, const Matrix* a, const Matrix* b);

}  // namespace ox
