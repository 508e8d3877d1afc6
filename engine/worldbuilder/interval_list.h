#pragma once
// Lists of intervals along one axis, merged into disjoint intervals in increasing order: the empty
// space between them is where the empty-space searches and the material regions cut.

#include <cstdint>

#include "engine/worldbuilder/build_sector.h"
#include "engine/worldbuilder/grow_array.h"

namespace ox {

struct Interval {
    float low;
    float high;
};

struct IntervalList {
    GrowArray<Interval> intervals;  // disjoint and increasing once merged
};

// Adds an interval; false when the list cannot grow. The list is merged again by IntervalListMerge.
bool IntervalListAdd(IntervalList* list, float low, float high);
// Joins overlapping intervals and orders them.
void IntervalListMerge(IntervalList* list);
void IntervalListFree(IntervalList* list);

// The extents along the axis of the sector's polygons that pass the filter (all when it is null),
// merged; false when memory runs out.
template <typename Filter>
bool IntervalListOfPolygons(const BuildSector* sector, std::int32_t type, IntervalList* list, Filter filter)
{
    bool ok = true;
    BuildSectorForAllPolygons(sector, [&](const PolygonEntry* corners, std::int32_t count, const PolygonEntry& end) {
        if (!ok || count == 0 || !filter(corners, count, end)) {
            return;
        }
        float low = AxisValue(sector->vertices.items[corners[0].vertex].position, type);
        float high = low;
        for (std::int32_t i = 1; i < count; ++i) {
            const float c = AxisValue(sector->vertices.items[corners[i].vertex].position, type);
            low = c < low ? c : low;
            high = c > high ? c : high;
        }
        ok = IntervalListAdd(list, low, high);
    });
    IntervalListMerge(list);
    return ok;
}

}  // namespace ox
