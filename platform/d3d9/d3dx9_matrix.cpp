/*
 * Multiplies two 4x4 matrices into a local product and writes it out last, so no operand element
 * is overwritten while still needed.
 */
#include "platform/d3d9/d3dx9_matrix.h"

D3DMATRIX* D3DXMatrixMultiply(D3DMATRIX* out, const D3DMATRIX* m1, const D3DMATRIX* m2)
{
    D3DMATRIX product{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += m1->m[row][k] * m2->m[k][column];
            }
            product.m[row][column] = sum;
        }
    }
    *out = product;
    return out;
}
