#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"

// What the world knows of putting a vehicle down among the others. Where it goes is the AI manager's
// free spawn position (CWorldAI::FindFreeSpawnPosition), which asks the two vehicle questions below for
// every position it tests; the machine that puts a vehicle down (its own, a bot's, a tanker's and, on a
// server, a client's) asks it before the vehicle enters play, so the physics never starts two hulls
// inside each other. The vehicles in play are those of the world's list; one put down earlier in the
// same frame is among them, as it is in play from its placement on. Two hulls are kept a unit further
// apart than their reaches, for the wheels and the suspension. Lines of sight run 1 above the ground and
// find the level's structures, the terrain and the hull meshes.
namespace gd {

class CVehicle;

// How far from its centre a vehicle's hull reaches across the ground: its collision mesh's radius; 0
// without a model or a mesh.
float VehicleReach(const CVehicle& vehicle);

// No vehicle in play whose reach meets the reach around the place.
bool IsClearOfVehicles(const Vec3& place, float reach);

// How deep the vehicle's hull, at the place and orientation, would be inside the hull of the deepest
// other vehicle in play: the least overlap of the two collision boxes across the ground, along their
// sides, where their heights overlap by more than a car resting on another's roof; 0 when it meets
// none. A vehicle without a collision mesh meets nothing.
float HullOverlapWithVehicles(const CVehicle& vehicle, const Vec3& place, const ox::Quaternion& orientation);

// No vehicle in play with the place in its way ahead: up to 25 units in front of it, as wide as the two
// reaches. A car put down there is driven into as soon as the other's driver holds forward.
bool IsOutOfTheWayOfVehicles(const Vec3& place, float reach);

// The orientation turned about the up axis towards open ground: of the given heading and its turns by
// 45, -45, 90, -90, 135, -135 and 180 degrees, the one whose way ahead stays clear the longest (up to 25
// units: no structure, no rise of the terrain across the lines of sight, no vehicle's reach nor its own
// way ahead), and of those clear all the way the one that climbs least; the first of them on a tie.
void FaceOpenGround(const Vec3& place, float reach, ox::Quaternion& orientation);

}  // namespace gd
