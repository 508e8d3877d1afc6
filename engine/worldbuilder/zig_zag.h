#pragma once
// Polygons become triangles in zig-zag order, (0, 1, 2), (n - 1, 0, 2), (n - 1, 2, 3),
// (n - 2, n - 1, 3), ..., so that long thin polygons do not fan out of one corner. Every triangle
// keeps the polygon's winding.

#include <cstdint>

namespace ox {

// Calls emit(a, b, c) with corner positions for each of the n - 2 triangles of an n-gon.
template <typename Emit> void ZigZagTriangles(std::int32_t n, Emit emit)
{
    if (n < 3) {
        return;
    }
    std::int32_t low = 0;
    std::int32_t high = 2;
    emit(0, 1, 2);
    for (std::int32_t made = 1; made < n - 2; ++made) {
        if (made % 2 == 1) {
            const std::int32_t newLow = low == 0 ? n - 1 : low - 1;
            emit(newLow, low, high);
            low = newLow;
        } else {
            emit(low, high, high + 1);
            ++high;
        }
    }
}

}  // namespace ox
