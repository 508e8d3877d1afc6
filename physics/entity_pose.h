#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"

#include <ode/ode.h>

// Where an entity stands and how it is turned, as the physics builders take it. The game keeps
// quaternions as (x, y, z, w); ODE takes (w, x, y, z), so every hand-over reorders them here.
namespace gd {

struct SEntityPose {
    Vec3 position;
    ox::Quaternion orientation{0.0f, 0.0f, 0.0f, 1.0f};
};

// The vector turned by the orientation.
Vec3 RotateByOrientation(const ox::Quaternion& orientation, const Vec3& v);

// The orientation in ODE's order.
void ToOdeQuaternion(const ox::Quaternion& orientation, dQuaternion out);
// ODE's quaternion in the game's order.
ox::Quaternion FromOdeQuaternion(const dReal* q);
Vec3 FromOdeVector(const dReal* v);

// Turns the body about its own centre by the turn, in ODE's order, its spin with it.
void TurnBody(dBodyID body, const dQuaternion turn);

}  // namespace gd
