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

// The matrix's nine (or twelve, with the position) numbers each in all four lanes, for four elements
// at a time.
struct MatrixColumns {
    __m128 rightX, rightY, rightZ;
    __m128 upX, upY, upZ;
    __m128 atX, atY, atZ;
    __m128 posX, posY, posZ;
};

template <int lane> __m128 Broadcast(__m128 row)
{
    return _mm_shuffle_ps(row, row, _MM_SHUFFLE(lane, lane, lane, lane));
}

MatrixColumns SpreadRows(const MatrixRows& rows)
{
    return MatrixColumns{Broadcast<0>(rows.right), Broadcast<1>(rows.right), Broadcast<2>(rows.right),
                         Broadcast<0>(rows.up),    Broadcast<1>(rows.up),    Broadcast<2>(rows.up),
                         Broadcast<0>(rows.at),    Broadcast<1>(rows.at),    Broadcast<2>(rows.at),
                         Broadcast<0>(rows.pos),   Broadcast<1>(rows.pos),   Broadcast<2>(rows.pos)};
}

// Four elements as one register per component.
struct FourElements {
    __m128 x;
    __m128 y;
    __m128 z;
};

// The twelve floats of four elements, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3, gathered by component.
FourElements LoadFour(const Vector3* in)
{
    const float* words = &in->x;
    const __m128 a = _mm_loadu_ps(words);
    const __m128 b = _mm_loadu_ps(words + 4);
    const __m128 c = _mm_loadu_ps(words + 8);
    const __m128 x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                    _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                    _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    return FourElements{x, y, z};
}

void StoreFour(Vector3* out, const FourElements& v)
{
    float* words = &out->x;
    const __m128 a = _mm_shuffle_ps(_mm_shuffle_ps(v.x, v.y, _MM_SHUFFLE(0, 0, 0, 0)),
                                    _mm_shuffle_ps(v.z, v.x, _MM_SHUFFLE(1, 1, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 b = _mm_shuffle_ps(_mm_shuffle_ps(v.y, v.z, _MM_SHUFFLE(1, 1, 1, 1)),
                                    _mm_shuffle_ps(v.x, v.y, _MM_SHUFFLE(2, 2, 2, 2)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 c = _mm_shuffle_ps(_mm_shuffle_ps(v.z, v.x, _MM_SHUFFLE(3, 3, 2, 2)),
                                    _mm_shuffle_ps(v.y, v.z, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
    _mm_storeu_ps(words, a);
    _mm_storeu_ps(words + 4, b);
    _mm_storeu_ps(words + 8, c);
}

// The sums of PointSum and VectorSum lane by lane, in the same order, so each element's result is the
// same bits as when it is transformed alone.
FourElements PointSums(const MatrixColumns& m, const FourElements& in)
{
    const auto column = [&in](__m128 right, __m128 up, __m128 at, __m128 pos) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(in.x, right), pos),
                          _mm_add_ps(_mm_mul_ps(in.y, up), _mm_mul_ps(in.z, at)));
    };
    return FourElements{column(m.rightX, m.upX, m.atX, m.posX), column(m.rightY, m.upY, m.atY, m.posY),
                        column(m.rightZ, m.upZ, m.atZ, m.posZ)};
}

FourElements VectorSums(const MatrixColumns& m, const FourElements& in)
{
    const auto column = [&in](__m128 right, __m128 up, __m128 at) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(in.x, right), _mm_mul_ps(in.y, up)), _mm_mul_ps(in.z, at));
    };
    return FourElements{column(m.rightX, m.upX, m.atX), column(m.rightY, m.upY, m.atY), column(m.rightZ, m.upZ, m.atZ)};
}

using FourSums = FourElements (*)(const MatrixColumns&, const FourElements&);

// Whether four elements may be read before their four results are stored: the arrays are the same
// or do not overlap.
bool FourAtATimeFits(const Vector3* out, const Vector3* in, std::int32_t count)
{
    const auto outStart = reinterpret_cast<std::uintptr_t>(out);
    const auto inStart = reinterpret_cast<std::uintptr_t>(in);
    const std::uintptr_t bytes = static_cast<std::uintptr_t>(count) * sizeof(Vector3);
    return outStart == inStart || outStart + bytes <= inStart || inStart + bytes <= outStart;
}

// The rows stay in registers across the array, spread by component for four elements at a time; each
// element is read whole before its result is stored, so source and destination may be the same array.
template <Sum sum, FourSums sums, Store store>
void TransformArray(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    const MatrixRows rows = LoadRows(matrix);
    std::int32_t i = 0;
    if (FourAtATimeFits(out, in, count)) {
        const MatrixColumns columns = SpreadRows(rows);
        for (; i + 4 <= count; i += 4) {
            StoreFour(&out[i], sums(columns, LoadFour(&in[i])));
        }
    }
    for (; i < count; ++i) {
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
    TransformArray<PointSum, PointSums, StorePaired>(out, in, count, matrix);
}

void Vector3TransformVectorSSE(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<VectorSum, StorePaired>(out, in, matrix);
}

void Vector3TransformVectorsSSE(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<VectorSum, VectorSums, StorePaired>(out, in, count, matrix);
}

void Vector3TransformPointSSEScalar(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<PointSum, StoreScalar>(out, in, matrix);
}

void Vector3TransformPointsSSEScalar(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<PointSum, PointSums, StoreScalar>(out, in, count, matrix);
}

void Vector3TransformVectorSSEScalar(Vector3* out, const Vector3* in, const Matrix* matrix)
{
    TransformOne<VectorSum, StoreScalar>(out, in, matrix);
}

void Vector3TransformVectorsSSEScalar(Vector3* out, const Vector3* in, std::int32_t count, const Matrix* matrix)
{
    TransformArray<VectorSum, VectorSums, StoreScalar>(out, in, count, matrix);
}

}  // namespace ox
