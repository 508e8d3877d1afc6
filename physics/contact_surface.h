#pragma once

#include "physics/contact.h"
#include "physics/physics_state.h"
#include "world/level_definition.h"

namespace gd {

// The surface of one contact between geoms with these records (either may be null): debris bounces
// at 0.7, everything else at the level's bounciness, all with the level's friction and ODE's first
// friction approximation. Wheels take the level's surface until they set up their own contacts.
void SetContactSurface(CContact& contact, const SGeomUserData* record1, const SGeomUserData* record2,
                       const SLevelDefinition& level);

}  // namespace gd
