/*
 * Moves the debug menu's selection and changes the values of its entries. A selection move follows
 * the entry list from the current entry and sets the entry and its display index together, so that
 * the two keep matching. A value change is written through the entry's pointer before the callback
 * is told, so the callback finds the new value in place; its answer is passed back, not acted on.
 */
#include "skel/shell_menu_state.h"

#include <algorithm>

namespace {

bool Selectable(const SShellMenuEntry* entry)
{
    return !ShellMenuIsSeparator(entry) && ShellMenuIsEnabled(entry);
}

// Walks from the current entry along the link until a selectable entry; no wrapping.
bool SelectAlong(SShellMenuEntry* SShellMenuEntry::*link, std::int32_t indexStep)
{
    SShellMenu& menu = ShellMenu();
    if (!menu.current) {
        return false;
    }
    std::int32_t index = menu.currentIndex;
    for (SShellMenuEntry* entry = menu.current->*link; entry; entry = entry->*link) {
        // Skipped entries count too: from index 2, past a separator at 3, the selection lands on
        // 4.
        index += indexStep;
        if (Selectable(entry)) {
            menu.current = entry;
            menu.currentIndex = index;
            return true;
        }
    }
    return false;
}

int Told(const SShellMenuEntry* entry)
{
    return entry->pfnCallback ? entry->pfnCallback(0) : 1;
}

}  // namespace

bool ShellMenuSelectDown()
{
    return SelectAlong(&SShellMenuEntry::previous, +1);
}

bool ShellMenuSelectUp()
{
    return SelectAlong(&SShellMenuEntry::next, -1);
}

int ShellMenuStep(SShellMenuEntry* entry, std::int32_t direction)
{
    // Callers pass the current entry, which is null when nothing is selected.
    if (!entry) {
        return 0;
    }
    switch (entry->iType) {
    case kShellMenuFloat: {
        float* value = static_cast<float*>(entry->pValue);
        *value = std::clamp(*value + static_cast<float>(direction) * entry->step.real, entry->minimum.real,
                            entry->maximum.real);
        break;
    }
    case kShellMenuTrigger:
        break;
    default: {
        auto* value = static_cast<std::int32_t*>(entry->pValue);
        // Wide, so that a step past the end of the 32-bit range still wraps to the other end.
        const std::int64_t stepped = std::int64_t{*value} + std::int64_t{direction} * entry->step.integer;
        // A step past an end lands on the opposite end, without carrying the excess over: with
        // range 0 to 3 and step 2, going up from 3 gives 0, and going down from 0 gives 3.
        if (stepped > entry->maximum.integer) {
            *value = entry->minimum.integer;
        } else if (stepped < entry->minimum.integer) {
            *value = entry->maximum.integer;
        } else {
            *value = static_cast<std::int32_t>(stepped);
        }
        break;
    }
    }
    return Told(entry);
}

int ShellMenuDrag(SShellMenuEntry* entry, float fraction)
{
    if (!entry || entry->iType != kShellMenuFloat) {
        return 0;
    }
    float* value = static_cast<float*>(entry->pValue);
    *value = std::clamp(*value + fraction * (entry->maximum.real - entry->minimum.real), entry->minimum.real,
                        entry->maximum.real);
    return Told(entry);
}
