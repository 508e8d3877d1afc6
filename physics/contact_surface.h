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

// One vehicle's wheel and another's hull, in either order.
bool IsWheelOnAnotherHull(const SGeomUserData* record1, const SGeomUserData* record2);
// A wheel does not stand on another vehicle: where such a contact (its surface set) is not side-on, its
// normal is laid level, along the way from the second record's vehicle to the first's, so that it pushes
// the two apart towards the side each stands on. Standing on a light car's rounded top, a heavy car's
// wheels held it astride the car beside it, and the two drove and backed together for a minute. False
// for two vehicles one straight above the other, which have no way across: the contact is dropped.
bool TurnSideOn(dContact& contact, const SGeomUserData* record1, const SGeomUserData* record2);

// A wheeled hull or wheel touching a drone, the tank or its parts: 0.01 s more of contact for its
// vehicle, which the vehicle turns into damage.
void CountKorvathContact(const SGeomUserData* record1, const SGeomUserData* record2);

}  // namespace gd
