#pragma once

#include "base/vectors.h"

// The four-component vector and the 4 x 4 matrix that the spline path evaluates its Hermite curves
// with. Vectors are rows: a vector is transformed as v x M. Both products may write into one of
// their own operands.
namespace gd {

struct TMatrix4;

struct TVector4 {
    TVector4() = default;
    TVector4(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}

    // out := v x M, out[j] = v.x M[0][j] + v.y M[1][j] + v.z M[2][j] + v.w M[3][j].
    static void Transform(TVector4& out, const TVector4& v, const TMatrix4& m);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct TMatrix4 {
    // The identity.
    TMatrix4();

    // Sets a row from four numbers, or from a vector's three components leaving the row's fourth.
    void SetRow(int row, const TVector4& v);
    void SetRow(int row, const Vec3& v);

    // out := b x a: out[i][j] = the sum over k of b[i][k] x a[k][j].
    static void Multiply(TMatrix4& out, const TMatrix4& a, const TMatrix4& b);

    float m[4][4];
};

}  // namespace gd
