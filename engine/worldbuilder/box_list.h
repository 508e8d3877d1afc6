#pragma once
// Lists of weighted boxes that steer the partition strategies: the avoid boxes, which planes should
// not cut, and the preferred boxes, whose faces make good planes.

#include <cstdint>

#include "engine/core/bounding_box.h"

namespace ox {

struct WeightedBox {
    BoundingBox box;
    float weight;
};

struct BoxList {
    WeightedBox* boxes;
    std::int32_t count;
};

// Null with {0x181, out of memory}.
BoxList* BoxListCreate();
// Count more boxes at the end, their contents left to the caller; null when the memory cannot be
// had (the list unchanged) or for a negative count.
BoxList* BoxListAdd(BoxList* list, std::int32_t count);
// Null: {0x181, invalid argument} and 0.
int BoxListDestroy(BoxList* list);

}  // namespace ox
