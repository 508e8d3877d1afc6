/*
 * Hands out memory by moving two file-wide pointers towards each other; pieces are not given back
 * singly, and ScratchSetArea starts afresh. The Take functions let Fitting round and check a
 * request before they move an end, and the Alloc functions add the error report. The area must be
 * set first: until then both ends are null and every request above zero bytes fails.
 */
#include "engine/core/pipeline_scratch.h"

#include <cstdint>

#include "engine/core/error.h"

namespace ox {

namespace {

char* scratchBottom = nullptr;
char* scratchTop = nullptr;

// The rounded size, or 0 when it does not fit between the two ends.
std::size_t Fitting(std::size_t bytes)
{
    // Tested before rounding, because a size near the largest value would wrap round to a small
    // one.
    if (bytes > static_cast<std::size_t>(scratchTop - scratchBottom)) {
        return 0;
    }
    const std::size_t rounded = (bytes + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
    return rounded <= static_cast<std::size_t>(scratchTop - scratchBottom) ? rounded : 0;
}

void* Reported(void* taken)
{
    if (taken == nullptr) {
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
    }
    return taken;
}

}  // namespace

void ScratchSetArea(void* bottom, void* top)
{
    const auto low = reinterpret_cast<std::uintptr_t>(bottom);
    const auto high = reinterpret_cast<std::uintptr_t>(top);
    // With an alignment of 8, an address ending 5 past a boundary moves up 3; the outer remainder
    // keeps an aligned one in place.
    scratchBottom = static_cast<char*>(bottom) + ((kScratchAlignment - low % kScratchAlignment) % kScratchAlignment);
    scratchTop = static_cast<char*>(top) - high % kScratchAlignment;
    // An area too small to hold an aligned piece becomes empty instead of having its ends crossed.
    if (scratchTop < scratchBottom) {
        scratchTop = scratchBottom;
    }
}

void* ScratchGetBottom()
{
    return scratchBottom;
}

void* ScratchTakeTop(std::size_t bytes)
{
    const std::size_t rounded = Fitting(bytes);
    // Fitting gives 0 for no room and for a request of nothing. The latter succeeds with the
    // current end, unmoved.
    if (rounded == 0 && bytes != 0) {
        return nullptr;
    }
    scratchTop -= rounded;
    return scratchTop;
}

void* ScratchTakeBottom(std::size_t bytes)
{
    const std::size_t rounded = Fitting(bytes);
    if (rounded == 0 && bytes != 0) {
        return nullptr;
    }
    char* taken = scratchBottom;
    scratchBottom += rounded;
    return taken;
}

void* ScratchAllocTop(std::size_t bytes)
{
    return Reported(ScratchTakeTop(bytes));
}

void* ScratchAllocBottom(std::size_t bytes)
{
    return Reported(ScratchTakeBottom(bytes));
}

}  // namespace ox
