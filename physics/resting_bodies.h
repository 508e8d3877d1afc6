#pragma once

#include "physics/physics_state.h"

#include <ode/ode.h>

// A body sleeps for one of two reasons: ODE found it at rest, or the level of detail put it to sleep
// and moves it kinematically. A resting body wakes, with the rest of its vehicle, as soon as something
// touches or pushes it; a body the level of detail holds is never pushed.
namespace gd {

// Whether the geom's body sleeps because the level of detail put its owner to sleep.
bool IsHeldAsleep(const SGeomUserData* record);

// Wakes a body ODE put to sleep at rest and, when the record is a wheeled vehicle's hull or wheel, the
// vehicle's chassis and every wheel with it, so that the whole vehicle answers the touch.
void WakeResting(dBodyID body, const SGeomUserData* record);

}  // namespace gd
