#pragma once
// The two-ended scratch area a pipeline compilation works in: memory taken downward from the top
// for what the compilation forgets, and upward from the bottom for what it keeps. Requests are
// rounded up to the alignment of a pointer, since the kept tables hold pointers.

#include <cstddef>

namespace ox {

constexpr std::size_t kScratchAlignment = alignof(void*);

// The area [bottom, top), both ends moved inward to the alignment.
void ScratchSetArea(void* bottom, void* top);
// The first byte not yet taken from the bottom.
void* ScratchGetBottom();

// Null with 0x80000013 when the two ends would cross; nothing is taken then.
void* ScratchAllocTop(std::size_t bytes);
void* ScratchAllocBottom(std::size_t bytes);

// The same without recording an error, for callers that report their own.
void* ScratchTakeTop(std::size_t bytes);
void* ScratchTakeBottom(std::size_t bytes);

}  // namespace ox
