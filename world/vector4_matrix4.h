#pragma once

#include "base/vectors.h"
#include "world/vector3_matrix3.h"

// The four-component vector and the 4 x 4 matrix that the spline path evaluates its Hermite curves
// with. Vectors are rows: a vector is transformed as v x M, and the fourth row of a matrix translates.
// Both products may write into one of their own operands. Rotations follow TMatrix3's conventions.
namespace gd {

struct TMatrix4;

struct TVector4 : TAdditive<TVector4>, TScalable<TVector4>, TComponentwise<TVector4> {
    TVector4() = default;
    TVector4(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
    // The vector's three components and a fourth of 0.
    explicit TVector4(const TVector3& v) : x(v.x), y(v.y), z(v.z) {}

    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    // out := v x M, out[j] = v.x M[0][j] + v.y M[1][j] + v.z M[2][j] + v.w M[3][j].
    static void Transform(TVector4& out, const TVector4& v, const TMatrix4& m);
    TVector4 Transformed(const TMatrix4& m) const;

    TVector4& operator+=(const TVector4& v);
    TVector4& operator-=(const TVector4& v);
    // Component by component.
    TVector4& operator*=(const TVector4& v);
    TVector4& operator/=(const TVector4& v);
    TVector4& operator+=(float s);
    TVector4& operator-=(float s);
    TVector4& operator*=(float s);
    // Multiplies by the reciprocal.
    TVector4& operator/=(float s);
    TVector4 operator-() const { return TVector4(-x, -y, -z, -w); }

    float Dot(const TVector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    float Length() const;
    TVector4& Normalise();
    TVector4 Normalised() const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Exact, component by component.
bool operator==(const TVector4& a, const TVector4& b);
bool operator!=(const TVector4& a, const TVector4& b);

struct TMatrix4 : TAdditive<TMatrix4>, TScalable<TMatrix4>, TMatrixComposition<TMatrix4> {
    // The identity.
    TMatrix4();
    // The rotation or scale in the upper 3 x 3 part, no translation.
    explicit TMatrix4(const TMatrix3& m);

    // Sets a row from four numbers, or from a vector's three components leaving the row's fourth.
    void SetRow(int row, const TVector4& v);
    void SetRow(int row, const Vec3& v);
    TVector4 Row(int row) const { return TVector4(m[row][0], m[row][1], m[row][2], m[row][3]); }
    TVector4 Column(int column) const { return TVector4(m[0][column], m[1][column], m[2][column], m[3][column]); }

    TMatrix4& Fill(float value);
    TMatrix4& SetIdentity();
    bool IsIdentity() const;

    static TMatrix4 Scale(float s) { return TMatrix4(TMatrix3::Scale(s)); }
    static TMatrix4 Scale(const TVector3& s) { return TMatrix4(TMatrix3::Scale(s)); }
    static TMatrix4 RotationX(float angle) { return TMatrix4(TMatrix3::RotationX(angle)); }
    static TMatrix4 RotationY(float angle) { return TMatrix4(TMatrix3::RotationY(angle)); }
    static TMatrix4 RotationZ(float angle) { return TMatrix4(TMatrix3::RotationZ(angle)); }
    static TMatrix4 RotationEuler(const TVector3& angles) { return TMatrix4(TMatrix3::RotationEuler(angles)); }
    static TMatrix4 Rotation(const TQuaternion& q) { return TMatrix4(TMatrix3::Rotation(q)); }
    static TMatrix4 Rotation(const TVector3& axis, float angle) { return TMatrix4(TMatrix3::Rotation(axis, angle)); }
    static TMatrix4 Translation(const TVector3& t);
    // Turns by the rotation, then moves by t.
    static TMatrix4 RotationTranslation(const TMatrix3& rotation, const TVector3& t);
    // Scales, then turns, then moves: S x R x T.
    static TMatrix4 ScaleRotationTranslation(const TVector3& scale, const TMatrix3& rotation, const TVector3& t);

    TMatrix4 operator-() const;
    TMatrix4& operator+=(const TMatrix4& other);
    TMatrix4& operator-=(const TMatrix4& other);
    TMatrix4& operator*=(float s);
    // The product with a matrix, beside the scalar one.
    using TMatrixComposition<TMatrix4>::operator*=;
    // Multiplies by the reciprocal.
    TMatrix4& operator/=(float s);

    TMatrix4 Transposed() const;
    // The determinant of the 3 x 3 matrix left without the row and the column.
    float Minor3(int row, int column) const;
    float Determinant() const;
    // The general inverse, from the cofactors that the 2 x 2 minors of the upper and lower row pairs
    // give. A singular matrix (determinant 0) has none: false, and out is left as it was.
    static bool Inverse(TMatrix4& out, const TMatrix4& matrix);
    bool Invert() { return Inverse(*this, *this); }

    // out := b x a: out[i][j] = the sum over k of b[i][k] x a[k][j].
    static void Multiply(TMatrix4& out, const TMatrix4& a, const TMatrix4& b);

    float m[4][4];
};

// Exact, entry by entry.
bool operator==(const TMatrix4& a, const TMatrix4& b);
bool operator!=(const TMatrix4& a, const TMatrix4& b);

}  // namespace gd
