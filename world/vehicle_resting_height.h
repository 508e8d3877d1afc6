#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"

// How high a vehicle is put down: just clear of the ground, so that it stands on its wheels at once
// instead of dropping onto them. The lowest points of a vehicle are the bottoms of its wheels, hanging
// at their suspension's rest, and the bottom corners of its collision box; each is measured against the
// ground beneath it, so that on a slope the uphill side is the one that decides.
namespace gd {

class CVehicle;

// The height of the vehicle's origin at the place's x and z, turned by the orientation, that leaves its
// lowest point a fifth of a unit above the level's ground; the ground's height at the place when the
// vehicle has no model, 0 without a level.
float RestingHeight(const CVehicle& vehicle, const Vec3& place, const ox::Quaternion& orientation);

}  // namespace gd
