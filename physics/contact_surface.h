#pragma once

#include "physics/contact.h"
#include "physics/physics_state.h"
#include "world/level_definition.h"

namespace gd {

// The surface of one contact between geoms with these records (either may be null): a wheel sets up
// its own contact (the first record's wheel first); debris bounces at 0.7, everything else at the
// level's bounciness, all with the level's friction and ODE's first friction approximation.
void SetContactSurface(CContact& contact, const SGeomUserData* record1, const SGeomUserData* record2,
                       const SLevelDefinition& level);

// A wheeled hull or wheel touching a drone, the tank or its parts: 0.01 s more of contact for its
// vehicle, which the vehicle turns into damage.
void CountKorvathContact(const SGeomUserData* record1, const SGeomUserData* record2);

}  // namespace gd
