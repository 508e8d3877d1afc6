#pragma once

#include "base/entity.h"

namespace gd {

// The mid-level AI of a big-gun unit: an entity without behaviour of its own. Nothing in the game adds
// a big-gun unit, so the planner makes one only when asked to.
class CAIMidBFGEntity : public CEntity {
public:
    CAIMidBFGEntity() { SetName("CAIMidBFGEntity"); }
};

}  // namespace gd
