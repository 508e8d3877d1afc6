#pragma once

namespace ox {
struct Atomic;
}

namespace gd {

// Detaches the atomic from its frame, destroys the atomic with the given destroyer, then the frame,
// and clears the pointer; nothing for a null atomic.
void DestroyFramedAtomic(ox::Atomic*& atomic, int (*destroy)(ox::Atomic*));

}  // namespace gd
