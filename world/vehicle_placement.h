#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"

// Where a vehicle is put down. The machine with authority checks every placement with these (its
// own, a bot's, a tanker's and, on a server, a client's) before the vehicle enters play: no vehicle
// is put down within another's reach, so the physics never starts two hulls inside each other. The
// vehicles in play are those of the world's list; one put down earlier in the same frame is among
// them, as it is in play from its placement on. Lines of sight run 1 above the ground and find the
// level's structures, the terrain and the hull meshes.
namespace gd {

class CVehicle;

// How far from its centre a vehicle's hull reaches across the ground: its collision mesh's radius; 0
// without a model or a mesh.
float VehicleReach(const CVehicle& vehicle);

// On the terrain (0 to its extent in x and z), the four lines of sight 5 to either side of the place
// clear and nothing above it up to the level's top, no vehicle in play whose reach meets the reach around the place,
// and none with the place in its way ahead (up to 25 units in front of it, as wide as the two reaches). False without a
// level.
bool IsPlaceFree(const Vec3& place, float reach);

// The free place nearest the start on a grid of 10 units around it (the start itself when it is
// free), y unchanged. When none is free within 600 units the start, with a warning.
Vec3 FindFreePlace(const Vec3& start, float reach);

// The orientation turned about the up axis towards open ground: of the given heading and its turns by
// 45, -45, 90, -90, 135, -135 and 180 degrees, the one whose way ahead stays clear the longest (up to 25
// units: no structure, no rise of the terrain across the lines of sight, no vehicle's reach nor its own
// way ahead), and of those clear all the way the one that climbs least; the first of them on a tie.
void FaceOpenGround(const Vec3& place, float reach, ox::Quaternion& orientation);

}  // namespace gd
