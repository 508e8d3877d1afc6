/*
 * Grows an axis-aligned box from points: initialising puts both corners on one point, and each
 * further point can only push a corner outwards. Adding a point therefore needs a box that already
 * holds one.
 */
#include "engine/core/bounding_box.h"

namespace ox {

namespace {

void Widen(float value, float* maximum, float* minimum)
{
    if (value > *maximum) {
        *maximum = value;
    }
    if (value < *minimum) {
        *minimum = value;
    }
}

bool Between(float value, float minimum, float maximum)
{
    // Both ends count as inside, so a box made from a single point contains that point. A NaN
    // coordinate fails the comparisons and is reported as outside.
    return value >= minimum && value <= maximum;
}

}  // namespace

BoundingBox* BoundingBoxCalculate(BoundingBox* box, const Vector3* points, std::int32_t count)
{
    BoundingBoxInitialize(box, &points[0]);
    for (std::int32_t i = 1; i < count; ++i) {
        BoundingBoxAddPoint(box, &points[i]);
    }
    return box;
}

BoundingBox* BoundingBoxInitialize(BoundingBox* box, const Vector3* point)
{
    box->sup = *point;
    box->inf = *point;
    return box;
}

BoundingBox* BoundingBoxAddPoint(BoundingBox* box, const Vector3* point)
{
    Widen(point->x, &box->sup.x, &box->inf.x);
    Widen(point->y, &box->sup.y, &box->inf.y);
    Widen(point->z, &box->sup.z, &box->inf.z);
    return box;
}

bool BoundingBoxContainsPoint(const BoundingBox* box, const Vector3* point)
{
    return Between(point->x, box->inf.x, box->sup.x) && Between(point->y, box->inf.y, box->sup.y) &&
           Between(point->z, box->inf.z, box->sup.z);
}

}  // namespace ox
