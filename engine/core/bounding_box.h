#pragma once

#include <cstdint>

#include "engine/core/vector_types.h"

namespace ox {

// An axis-aligned box: the maximum corner, then the minimum corner.
struct BoundingBox {
    Vector3 sup;
    Vector3 inf;
};

// Both corners at the first point, widened by the others; count must be at least 1.
BoundingBox* BoundingBoxCalculate(BoundingBox* box, const Vector3* points, std::int32_t count);
BoundingBox* BoundingBoxInitialize(BoundingBox* box, const Vector3* point);
BoundingBox* BoundingBoxAddPoint(BoundingBox* box, const Vector3* point);
// True when every coordinate lies between the corners, both ends included.
bool BoundingBoxContainsPoint(const BoundingBox* box, const Vector3* point);

}  // namespace ox
