/*
 * Collects intervals in a growable array in any order, then sorts and joins them in place; added
 * intervals stay unsorted until the next merge.
 */
#include "engine/worldbuilder/interval_list.h"

#include <algorithm>

#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

bool IntervalListAdd(IntervalList* list, float low, float high)
{
    Interval* interval = GrowArrayAppend(&list->intervals, kHintBuilderTemporary, 256);
    if (!interval) {
        return false;
    }
    *interval = Interval{low, high};
    return true;
}

void IntervalListMerge(IntervalList* list)
{
    Interval* items = list->intervals.items;
    std::sort(items, items + list->intervals.count, [](const Interval& a, const Interval& b) { return a.low < b.low; });
    std::int32_t merged = 0;
    for (std::int32_t i = 0; i < list->intervals.count; ++i) {
        // Sorted by low, an interval can only meet the last one kept, and touching counts: 5-6,
        // 0-2 and 2-3 become 0-3 and 5-6.
        if (merged > 0 && items[i].low <= items[merged - 1].high) {
            items[merged - 1].high = std::max(items[merged - 1].high, items[i].high);
        } else {
            items[merged++] = items[i];
        }
    }
    list->intervals.count = merged;
}

void IntervalListFree(IntervalList* list)
{
    GrowArrayFree(&list->intervals);
}

}  // namespace ox
