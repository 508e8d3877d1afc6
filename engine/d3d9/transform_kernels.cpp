#include "engine/d3d9/transform_kernels.h"

#include <xmmintrin.h>

#include <cstdint>

namespace ox {

namespace {

// The matrix rows with the fourth lane replaced by the third, so that the flags word (which may
// hold any bit pattern) never enters the arithmetic.
struct MatrixRows {
    __m128 right;
    __m128 up;
    __m128 at;
    __m128 pos;
};

__m128 CleanRow(__m128 row)
{
    return _mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 1, 0));
}

MatrixRows LoadRows(const Matrix* matrix)
{
    const float* words = reinterpret_cast<const float*>(matrix);
    if ((reinterpret_cast<std::uintptr_t>(matrix) & 15) == 0) {
        return MatrixRows{CleanRow(_mm_load_ps(words)), CleanRow(_mm_load_ps(words + 4)),
                          CleanRow(_mm_load_ps(words + 8)), CleanRow(_mm_load_ps(words + 12))};
    }
    return MatrixRows{CleanRow(_mm_loadu_ps(words)), CleanRow(_mm_loadu_ps(words + 4)),
                      CleanRow(_mm_loadu_ps(words + 8)), CleanRow(_mm_loadu_ps(words + 12))};
}

// (x right + pos) + ((y up) + (z at))
__m128 PointSum(const MatrixRows& rows, const Vector3& in)
{
    const __m128 x = _mm_mul_ps(_mm_set1_ps(in.x), rows.right);
    const __m128 y = _mm_mul_ps(_mm_set1_ps(in.y), rows.up);
    const __m128 z = _mm_mul_ps(_mm_set1_ps(in.z), rows.at);
    return _mm_add_ps(_mm_add_ps(x, rows.pos), _mm_add_ps(y, z));
}

// (x right + y up) + z at
__m128 VectorSum(const MatrixRows& rows, const Vector3& in)
{
    const __m128 x = _mm_mul_ps(_mm_set1_ps(in.x), rows.right);
    const __m128 y = _mm_mul_ps(_mm_set1_ps(in.y), rows.up);
    const __m128 z = _mm_mul_ps(_mm_set1_ps(in.z), rows.at);
    return _mm_add_ps(_mm_add_ps(x, y), z);
}

void StorePaired(Vector3* out, __m128 sum)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(out), sum);
    _mm_store_ss(&out->z, _mm_movehl_ps(sum, sum));
}

void StoreScalar(Vector3* out, __m128 sum)
{
    _mm_store_ss(&out->x, sum);
    _mm_store_ss(&out->y, _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
    _mm_store_ss(&out->z, _mm_movehl_ps(sum, sum));
}

using Sum = __m128 (*)(const MatrixRows&, const Vector3&);
using Store = void (*)(Vector3*, __m128);

template <Sum sum, Store store> void TransformOne(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    store(out, sum(LoadRows(matrix), *in));
}

// The rows stay in registers across the array; each element is read whole before its result is
// stored, so source and destination may be the same array.
template <Sum sum, Store store>
void TransformArray(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    const MatrixRows rows = LoadRows(matrix);
    for (std::int32_t i = 0; i < count; ++i) {
        store(&out[i], sum(rows, in[i]));
    }
}

}  // namespace

void Vector3TransformPointSSE(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<PointSum, StorePaired>(out, in, matrix);
}

void Vector3TransformPointsSSE(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<PointSum, StorePaired>(out, in, count, matrix);
}

void Vector3TransformVectorSSE(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<VectorSum, StorePaired>(out, in, matrix);
}

void Vector3TransformVectorsSSE(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<VectorSum, StorePaired>(out, in, count, matrix);
}

void Vector3TransformPointSSEScalar(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<PointSum, StoreScalar>(out, in, matrix);
}

void Vector3TransformPointsSSEScalar(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<PointSum, StoreScalar>(out, in, count, matrix);
}

void Vector3TransformVectorSSEScalar(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<VectorSum, StoreScalar>(out, in, matrix);
}

void Vector3TransformVectorsSSEScalar(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<VectorSum, StoreScalar>(out, in, count, matrix);
}

}  // namespace ox
