/*
 * Tears down an atomic together with the frame it hangs on.
 */
#include "presentation/effects/framed_atomic.h"

#include "engine/core/frame.h"
#include "engine/world/atomic.h"

namespace gd {

void DestroyFramedAtomic(ox::Atomic*& atomic, int (*destroy)(ox::Atomic*))
{
    if (!atomic) {
        return;
    }
    // Fetched before the detach, after which the atomic no longer leads to it.
    ox::Frame* frame = ox::AtomicGetFrame(atomic);
    ox::AtomicSetFrame(atomic, nullptr);
    destroy(atomic);
    if (frame) {
        ox::FrameDestroy(frame);
    }
    atomic = nullptr;
}

}  // namespace gd
