#pragma once
// Four-by-four products for shader constants and texture transforms, in the device's row-vector
// order (a point times the matrix): an engine matrix widens with a fourth column of 0, 0, 0, 1.

#include "platform/d3d9/d3d9.h"

namespace ox {

struct Matrix;

D3DMATRIX Matrix4FromMatrix(const Matrix& matrix);
D3DMATRIX Matrix4Identity();
// a applied first.
D3DMATRIX Matrix4Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
D3DMATRIX Matrix4Transpose(const D3DMATRIX& matrix);

}  // namespace ox
