/*
 * Makes, grows and frees a list record that owns one array of weighted boxes. A new list is
 * zeroed, so the first growth reallocates from a null pointer. Growing may move the array, so
 * pointers to earlier boxes must not be kept across an add.
 */
#include "engine/worldbuilder/box_list.h"

#include <limits>

#include "engine/core/error.h"
#include "engine/core/memory.h"
#include "engine/worldbuilder/world_builder_ids.h"

namespace ox {

BoxList* BoxListCreate()
{
    auto* list = static_cast<BoxList*>(MemoryCalloc(1, sizeof(BoxList), kHintBuilderRecord));
    if (!list) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
    }
    return list;
}

BoxList* BoxListAdd(BoxList* list, std::int32_t count)
{
    // Subtracting on the right keeps the test itself from overflowing: with 2147483640 boxes held,
    // 7 more pass and 8 are refused.
    if (!list || count < 0 || count > std::numeric_limits<std::int32_t>::max() - list->count) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidArgument);
        return nullptr;
    }
    if (count == 0) {
        return list;
    }
    const std::size_t total = static_cast<std::size_t>(list->count) + static_cast<std::size_t>(count);
    void* grown = MemoryRealloc(list->boxes, total * sizeof(WeightedBox), kHintBuilderImport);
    if (!grown) {
        ErrorReport(kPluginIdWorldBuilder, kErrorOutOfMemory);
        return nullptr;
    }
    list->boxes = static_cast<WeightedBox*>(grown);
    list->count = static_cast<std::int32_t>(total);
    return list;
}

int BoxListDestroy(BoxList* list)
{
    if (!list) {
        ErrorReport(kPluginIdWorldBuilder, kErrorInvalidArgument);
        return 0;
    }
    MemoryFree(list->boxes);
    MemoryFree(list);
    return 1;
}

}  // namespace ox
