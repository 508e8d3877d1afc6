#pragma once

#include "engine/world/atomic_group.h"

#include <vector>

namespace gd {

// The atomics of a group in the group's own order.
std::vector<ox::Atomic*> AtomicsOf(ox::AtomicGroup* group);

}  // namespace gd
