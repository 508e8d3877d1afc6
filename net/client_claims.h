#pragma once

#include "base/vectors.h"
#include "net/game_messages.h"

// What the server believes a client about its own car. Ownership is checked by the readers; these are
// the bounds on what an owner may say: where its car may come into play and as what, how fast and
// how far it may move between two motions, and which missiles it may launch from where. Each bound
// is loose enough for an honest client's car under lag and physics, and tight enough that a forged
// message cannot reach another player's car.
namespace gd {

class CVehicle;
class CWeapon;
class CWorldEntity;

// A client's car comes into play near a building the players hold, within this many units (the
// free placement moves a car off the building by some steps).
constexpr float kPlayerSpawnReach = 100.0f;

// The speed no motion of the car may claim, in units a second: its class's top speed with turbo and
// a margin for slopes and knocks.
float MotionSpeedBound(const CVehicle& vehicle);

// A placement of the sender's own car: a player-driven road warrior of a class the level allows and
// the team pays, at a building the players hold, while the car is out of play.
bool IsPlacementClaimable(const CWorldEntity& world, const CVehicle& vehicle,
                          const SVehiclePlacementMessage& placement);

// A motion of the sender's own car: no faster than the bound, and no further from the motion last
// taken than the bound allows over the seconds between them (half a second at most).
bool IsMotionClaimable(const CVehicle& vehicle, const SVehicleMotionMessage& motion, const Vec3& lastPosition,
                       double secondsSinceLast);

// A launch from the sender's own car, in play and alive: the missile of one of its weapons, starting
// within the car's reach (its size and what it covers at the speed bound in the message's age).
// The weapon that fires it, or null when the launch is not claimable. Its rate of fire and its
// ammunition are the server's to count.
CWeapon* ClaimedLauncher(CVehicle& launcher, const SProjectileLaunchMessage& launch, float age);

// A weapon state's ammunition is taken from the sender only for a weapon whose shots the server fires
// itself from the trigger; a launcher's count is the server's own, spent by the launches it takes.
bool IsAmmunitionClaimable(const CWeapon& weapon);

}  // namespace gd
