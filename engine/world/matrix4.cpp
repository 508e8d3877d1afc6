/*
 * Makes and combines device matrices by value, with the translation in the fourth row.
 */
#include "engine/world/matrix4.h"

#include "engine/core/matrix.h"
#include "platform/d3d9/d3dx9_matrix.h"

namespace ox {

D3DMATRIX Matrix4FromMatrix(const Matrix& matrix)
{
    return D3DMATRIX{{{matrix.right.x, matrix.right.y, matrix.right.z, 0.0f},
                      {matrix.up.x, matrix.up.y, matrix.up.z, 0.0f},
                      {matrix.at.x, matrix.at.y, matrix.at.z, 0.0f},
                      {matrix.pos.x, matrix.pos.y, matrix.pos.z, 1.0f}}};
}

D3DMATRIX Matrix4Identity()
{
    return D3DMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// To scale and then move a point, pass the scale as a and the move as b.
D3DMATRIX Matrix4Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX product;
    // The library call returns the address of product, so the result is copied out before the
    // local goes away.
    return *D3DXMatrixMultiply(&product, &a, &b);
}

D3DMATRIX Matrix4Transpose(const D3DMATRIX& matrix)
{
    // A separate result keeps the source elements intact while they are read.
    D3DMATRIX transposed{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            transposed.m[row][column] = matrix.m[column][row];
        }
    }
    return transposed;
}

}  // namespace ox
