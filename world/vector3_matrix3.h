#pragma once

// The three-component vector and the 3 x 3 matrix beside the spline's four-component ones. Vectors
// are rows (transformed as v x M); angles are in radians and a positive rotation about an axis turns
// the next axis toward the one after it (x toward y about z). Euler angles (x, y, z) stand for the
// rotation about x, then about y, then about z: RotationX(x) x RotationY(y) x RotationZ(z).
// Every operation has an in-place form (the operator-assignments, Normalise, Transpose, ...) and
// one returning a new value.
#include "world/matrix_composition.h"
#include "world/value_arithmetic.h"

namespace gd {

struct TMatrix3;
struct TMatrix4;
struct TQuaternion;

struct TVector3 : TAdditive<TVector3>, TScalable<TVector3>, TComponentwise<TVector3> {
    TVector3() = default;
    explicit TVector3(float all) : x(all), y(all), z(all) {}
    TVector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    TVector3& operator+=(const TVector3& v);
    TVector3& operator-=(const TVector3& v);
    // Component by component.
    TVector3& operator*=(const TVector3& v);
    TVector3& operator/=(const TVector3& v);
    TVector3& operator+=(float s);
    TVector3& operator-=(float s);
    TVector3& operator*=(float s);
    // Multiplies by the reciprocal.
    TVector3& operator/=(float s);
    TVector3 operator-() const { return TVector3(-x, -y, -z); }

    float Dot(const TVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    TVector3 Cross(const TVector3& v) const;
    float LengthSquared() const { return Dot(*this); }
    float Length() const;
    // Scales by 1 / the square root of the squared length.
    TVector3& Normalise();
    TVector3 Normalised() const;
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    // v x M.
    TVector3& Transform(const TMatrix3& m);
    TVector3 Transformed(const TMatrix3& m) const;
    // v x M with a fourth component of 1: the fourth row translates.
    TVector3& TransformPoint(const TMatrix4& m);
    TVector3 TransformedPoint(const TMatrix4& m) const;
    // v x M with a fourth component of 0: only the upper 3 x 3 part turns it.
    TVector3& TransformDirection(const TMatrix4& m);
    TVector3 TransformedDirection(const TMatrix4& m) const;

    // The Euler angles of a rotation matrix; at the poles (|m[0][2]| within 0.00001 of 1) the angle
    // about z is 0 and the angle about x takes the whole turn.
    static TVector3 EulerAngles(const TMatrix3& m);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Exact, component by component.
bool operator==(const TVector3& a, const TVector3& b);
bool operator!=(const TVector3& a, const TVector3& b);

struct TMatrix3 : TAdditive<TMatrix3>, TScalable<TMatrix3>, TMatrixComposition<TMatrix3> {
    // The identity.
    TMatrix3();

    TVector3& operator[](int row) { return rows[row]; }
    const TVector3& operator[](int row) const { return rows[row]; }
    const TVector3& Row(int row) const { return rows[row]; }
    TVector3 Column(int column) const { return TVector3(rows[0][column], rows[1][column], rows[2][column]); }

    TMatrix3& Fill(float value);
    TMatrix3& SetIdentity();
    bool IsIdentity() const;

    static TMatrix3 Scale(float s);
    static TMatrix3 Scale(const TVector3& s);
    static TMatrix3 RotationX(float angle);
    static TMatrix3 RotationY(float angle);
    static TMatrix3 RotationZ(float angle);
    static TMatrix3 RotationEuler(const TVector3& angles);
    static TMatrix3 Rotation(const TQuaternion& q);
    // The axis need not be of unit length.
    static TMatrix3 Rotation(const TVector3& axis, float angle);
    // The matrix C with u x C = u cross v for every u.
    static TMatrix3 CrossProduct(const TVector3& v);

    TMatrix3 operator-() const;
    TMatrix3& operator+=(const TMatrix3& m);
    TMatrix3& operator-=(const TMatrix3& m);
    TMatrix3& operator*=(float s);
    // The product with a matrix, beside the scalar one.
    using TMatrixComposition<TMatrix3>::operator*=;
    // Multiplies by the reciprocal.
    TMatrix3& operator/=(float s);

    TMatrix3 Transposed() const;
    // Gram-Schmidt: each row loses its parts along the rows before it.
    TMatrix3& Orthogonalise();
    TMatrix3 Orthogonalised() const;
    // As Orthogonalise, and every row scaled to unit length; a row left shorter than 0.00001 squared
    // gets its z set to 1 before the rows after it are made perpendicular to it.
    TMatrix3& Orthonormalise();
    TMatrix3 Orthonormalised() const;

    // out := b x a, as TMatrix4::Multiply; out may be a or b.
    static void Multiply(TMatrix3& out, const TMatrix3& a, const TMatrix3& b);

    TVector3 rows[3];
};

// Exact, entry by entry.
bool operator==(const TMatrix3& a, const TMatrix3& b);
bool operator!=(const TMatrix3& a, const TMatrix3& b);

}  // namespace gd
