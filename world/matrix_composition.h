#pragma once

// How the 3 x 3 and 4 x 4 matrices compose: products in row order and the pre- and
// post-multiplication by each kind of rotation, made from the matrix's own Multiply (out := b x a,
// out may be an operand), its rotation makers and its Transposed.
namespace gd {

struct TQuaternion;
struct TVector3;

template <typename M> struct TMatrixComposition {
    // this := r x this, and this := this x r.
    M& PreMultiply(const M& r)
    {
        M::Multiply(Self(), Self(), r);
        return Self();
    }
    M& PostMultiply(const M& r)
    {
        M::Multiply(Self(), r, Self());
        return Self();
    }
    M& operator*=(const M& r) { return PostMultiply(r); }
    // a x b.
    friend M operator*(const M& a, const M& b)
    {
        M product;
        M::Multiply(product, b, a);
        return product;
    }

    M& PreRotateX(float angle) { return PreMultiply(M::RotationX(angle)); }
    M& PostRotateX(float angle) { return PostMultiply(M::RotationX(angle)); }
    M& PreRotateY(float angle) { return PreMultiply(M::RotationY(angle)); }
    M& PostRotateY(float angle) { return PostMultiply(M::RotationY(angle)); }
    M& PreRotateZ(float angle) { return PreMultiply(M::RotationZ(angle)); }
    M& PostRotateZ(float angle) { return PostMultiply(M::RotationZ(angle)); }
    M& PreRotate(const TQuaternion& q) { return PreMultiply(M::Rotation(q)); }
    M& PostRotate(const TQuaternion& q) { return PostMultiply(M::Rotation(q)); }
    M& PreRotate(const TVector3& axis, float angle) { return PreMultiply(M::Rotation(axis, angle)); }
    M& PostRotate(const TVector3& axis, float angle) { return PostMultiply(M::Rotation(axis, angle)); }

    M& Transpose() { return Self() = Self().Transposed(); }

private:
    M& Self() { return static_cast<M&>(*this); }
};

}  // namespace gd
