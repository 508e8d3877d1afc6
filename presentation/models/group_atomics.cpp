/*
 * Gathers the atomics through a callback that receives the vector as its untyped data.
 */
#include "presentation/models/group_atomics.h"

namespace gd {

std::vector<ox::Atomic*> AtomicsOf(ox::AtomicGroup* group)
{
    std::vector<ox::Atomic*> atomics;
    ox::AtomicGroupForAllAtomics(
        group,
        [](ox::Atomic* atomic, void* data) {
            static_cast<std::vector<ox::Atomic*>*>(data)->push_back(atomic);
            // Returning the atomic keeps the walk going; null would end it.
            return atomic;
        },
        &atomics);
    return atomics;
}

}  // namespace gd
