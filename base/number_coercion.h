#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Script numbers are doubles; the program's integer fields take them truncated toward zero through a
// 64-bit integer, keeping the low bits that fit (300 gives 44 in a byte, -1 gives 255). A value
// outside the 64-bit range, or not a number at all, must not reach the cast, which would be undefined.
namespace gd {

inline std::int64_t TruncateToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (value >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

template <class Integer> Integer TruncateToLowBits(double value)
{
    static_assert(std::is_integral<Integer>::value, "an integer field");
    using Unsigned = std::make_unsigned_t<Integer>;
    return static_cast<Integer>(static_cast<Unsigned>(static_cast<std::uint64_t>(TruncateToInt64(value))));
}

}  // namespace gd
