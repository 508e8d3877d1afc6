#pragma once
// Float to integer conversions that are defined for every float: the nearest end of the integer
// type's range for values beyond it and zero for NaN. Geometry from a file may hold anything, and a
// conversion of a value out of range would be undefined.

#include <limits>

namespace ox {

template <typename Integer> Integer SaturatingCast(float value)
{
    constexpr Integer lowest = std::numeric_limits<Integer>::min();
    constexpr Integer highest = std::numeric_limits<Integer>::max();
    if (value != value) {
        return 0;
    }
    if (value <= static_cast<float>(lowest)) {
        return lowest;
    }
    if (value >= static_cast<float>(highest)) {
        return highest;
    }
    return static_cast<Integer>(value);
}

}  // namespace ox
