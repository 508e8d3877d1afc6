/*
 * Builds and reads tables that approximate the square root and its inverse by working on the bits
 * of a float. The index joins the exponent's low bit to the top 11 mantissa bits, and each sample
 * has part of its exponent removed so that a lookup can add back the halved exponent of its input.
 * The tables must be built before either lookup.
 */
#include "engine/core/sqrt_table.h"

#include <cmath>
#include <cstring>

namespace ox {

namespace {

constexpr std::uint32_t kOne = 0x3F800000;
constexpr std::uint32_t kSampleStep = 0x1000;
constexpr std::uint32_t kHalfTable = kSqrtTableEntries / 2;
// The exponent bits that the lookup adds back, removed from the stored samples.
constexpr std::uint32_t kLowExponentBias = 0x1FC00000;
constexpr std::uint32_t kHighExponentBias = 0x20000000;
// Half a sample step, so the index goes to the nearest sample instead of the one below.
constexpr std::uint32_t kRoundToSample = 2048;
constexpr std::uint32_t kExponentMask = 0x3FC00000;

std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Roots are taken in extended precision and then rounded to single precision.
float RoundedSqrt(float value)
{
    return static_cast<float>(std::sqrt(static_cast<long double>(value)));
}

float RoundedInverseSqrt(float value)
{
    return static_cast<float>(1.0L / std::sqrt(static_cast<long double>(value)));
}

std::uint32_t TableIndex(std::uint32_t roundedBits)
{
    return (roundedBits >> 12) & (kSqrtTableEntries - 1);
}

}  // namespace

void SqrtTablesBuild(std::uint32_t* sqrtTable, std::uint32_t* inverseSqrtTable)
{
    // Samples over [1, 2) go to the upper half (odd exponent bit clear), [2, 4) to the lower half.
    for (std::uint32_t i = 0; i < kHalfTable; ++i) {
        const float value = BitsFloat(kOne + i * kSampleStep);
        sqrtTable[kHalfTable + i] = FloatBits(RoundedSqrt(value)) - kLowExponentBias;
        inverseSqrtTable[kHalfTable + i] = FloatBits(RoundedInverseSqrt(value)) - kHighExponentBias;
    }
    for (std::uint32_t i = 0; i < kHalfTable; ++i) {
        const float value = BitsFloat(kOne + (kHalfTable + i) * kSampleStep);
        sqrtTable[i] = FloatBits(RoundedSqrt(value)) - kHighExponentBias;
        inverseSqrtTable[i] = FloatBits(RoundedInverseSqrt(value)) - kLowExponentBias;
    }
}

float SqrtTableLookup(const std::uint32_t* sqrtTable, float value)
{
    const std::uint32_t bits = FloatBits(value);
    if (bits == 0) {
        return 0.0f;
    }
    // A carry out of the mantissa moves on to the next exponent, so index and exponent must both
    // come from the rounded bits.
    const std::uint32_t rounded = bits + kRoundToSample;
    // For 4.0 (0x40800000) the index is 2048, the sample 0x1FC00000 and the exponent part
    // 0x20400000; their sum 0x40000000 is 2.0.
    return BitsFloat(sqrtTable[TableIndex(rounded)] + ((rounded >> 1) & kExponentMask));
}

float InverseSqrtTableLookup(const std::uint32_t* inverseSqrtTable, float value)
{
    const std::uint32_t bits = FloatBits(value);
    if (bits == 0) {
        return 0.0f;
    }
    const std::uint32_t rounded = bits + kRoundToSample;
    // The complement negates the exponent: for 4.0, 0x1F800000 + 0x1F800000 = 0x3F000000, which is
    // 0.5.
    return BitsFloat(inverseSqrtTable[TableIndex(rounded)] + ((~rounded >> 1) & kExponentMask));
}

}  // namespace ox
