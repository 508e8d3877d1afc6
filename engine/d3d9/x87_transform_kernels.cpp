/*
 * Transforms points and vectors and multiplies affine matrices in long double arithmetic, one
 * matrix column at a time. Two helpers form the sum for a column, two more gather the x, y and z
 * sums into a rounded Vector3, and the exported kernels apply those to one element, an array or
 * the rows of a matrix. Each result is complete in a temporary before it is stored.
 */
#include "engine/d3d9/x87_transform_kernels.h"

#include "engine/d3d9/floating_point_sections.h"

namespace ox {

namespace {

// The GNU compilers keep long double on the x87 unit on every x86 target.
using Extended = long double;

// (x right + y up) + z at, for one column of the matrix.
OX_FLOATING_POINT_CODE Extended VectorSum(const Vector3& in, float right, float up, float at)
{
    // Widening one factor is enough: the other converts with it, so each product and both
    // additions are carried out in Extended.
    return (static_cast<Extended>(in.x) * right + static_cast<Extended>(in.y) * up) + static_cast<Extended>(in.z) * at;
}

// (x right + position) + ((y up) + (z at)), for one column of the matrix.
OX_FLOATING_POINT_CODE Extended PointSum(const Vector3& in, float right, float up, float at, float position)
{
    // Floating-point addition is not associative, so the grouping decides the last bits. It has to
    // stay the same as in the SSE PointSum for both to add in the same order.
    return (static_cast<Extended>(in.x) * right + position) +
           (static_cast<Extended>(in.y) * up + static_cast<Extended>(in.z) * at);
}

OX_FLOATING_POINT_CODE Vector3 TimesRotation(const Vector3& in, const Matrix& m)
{
    return Vector3{static_cast<float>(VectorSum(in, m.right.x, m.up.x, m.at.x)),
                   static_cast<float>(VectorSum(in, m.right.y, m.up.y, m.at.y)),
                   static_cast<float>(VectorSum(in, m.right.z, m.up.z, m.at.z))};
}

OX_FLOATING_POINT_CODE Vector3 TimesMatrix(const Vector3& in, const Matrix& m)
{
    return Vector3{static_cast<float>(PointSum(in, m.right.x, m.up.x, m.at.x, m.pos.x)),
                   static_cast<float>(PointSum(in, m.right.y, m.up.y, m.at.y, m.pos.y)),
                   static_cast<float>(PointSum(in, m.right.z, m.up.z, m.at.z, m.pos.z))};
}

}  // namespace

OX_FLOATING_POINT_CODE void Vector3TransformPointX87(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    *out = TimesMatrix(*in, *matrix);
}

OX_FLOATING_POINT_CODE void Vector3TransformPointsX87(Vector3* out, const Vector3* in, std::int32_t count,
                                                      const Matrix* matrix)
{
    // Element i is read in full before slot i is written, so out may equal in. A count of zero or
    // less writes nothing.
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = TimesMatrix(in[i], *matrix);
    }
}

OX_FLOATING_POINT_CODE void Vector3TransformVectorX87(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    *out = TimesRotation(*in, *matrix);
}

OX_FLOATING_POINT_CODE void Vector3TransformVectorsX87(Vector3* out, const Vector3* in, std::int32_t count,
                                                       const Matrix* matrix)
{
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = TimesRotation(in[i], *matrix);
    }
}

OX_FLOATING_POINT_CODE void MatrixMultiplyX87(Matrix* out, const Matrix* a, const Matrix* b)
{
    // All four rows are worked out before the first store. If out is b, storing right early would
    // change b->right while the rows for up, at and the position still need it.
    const Vector3 right = TimesRotation(a->right, *b);
    const Vector3 up = TimesRotation(a->up, *b);
    const Vector3 at = TimesRotation(a->at, *b);
    // The position's sums stay in extended precision until the translation is added.
    const Vector3 position{static_cast<float>(VectorSum(a->pos, b->right.x, b->up.x, b->at.x) + b->pos.x),
                           static_cast<float>(VectorSum(a->pos, b->right.y, b->up.y, b->at.y) + b->pos.y),
                           static_cast<float>(VectorSum(a->pos, b->right.z, b->up.z, b->at.z) + b->pos.z)};
    out->right = right;
    out->up = up;
    out->at = at;
    out->pos = position;
}

}  // namespace ox
