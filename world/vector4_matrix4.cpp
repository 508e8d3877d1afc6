#include "world/vector4_matrix4.h"

namespace gd {

void TVector4::Transform(TVector4& out, const TVector4& v, const TMatrix4& matrix)
{
    const float(&m)[4][4] = matrix.m;
    // Computed into a copy first: out may be v.
    const TVector4 result(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
                          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
                          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
                          v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]);
    out = result;
}

TMatrix4::TMatrix4()
    : m{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}
{
}

void TMatrix4::SetRow(int row, const TVector4& v)
{
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
    m[row][3] = v.w;
}

void TMatrix4::SetRow(int row, const Vec3& v)
{
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
}

void TMatrix4::Multiply(TMatrix4& out, const TMatrix4& a, const TMatrix4& b)
{
    // Accumulated into a scratch matrix: out may be a or b.
    TMatrix4 product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += b.m[i][k] * a.m[k][j];
            }
            product.m[i][j] = sum;
        }
    }
    out = product;
}

}  // namespace gd
