#pragma once

#include "base/vectors.h"
#include "net/game_messages.h"

// What the server believes a client about its own car. Ownership is checked by the readers; these are
// the bounds on what an owner may say: where its car may come into play and as what, how fast and
// how far it may move over the server's time and where it may not go, which missiles it may launch
// from where, and how old its messages may be. Each bound is loose enough for an honest client's car
// under lag and physics, and tight enough that a forged message cannot reach another player's car.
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

// How long after its player's car left play (or the player connected) a placement of the class comes
// at the soonest from a player on the spawn page: the spawn menu opens a second after the loss, then the
// class is prepared. A client's car comes into play no sooner, so that a client that takes its car out
// of play and puts it back again costs the team no faster than a player on the spawn page could.
double PlacementPreparationSeconds(const CWorldEntity& world, std::int32_t type);

// The ground a client's car may still cover by its motions: it fills at the car's speed bound over
// the server's own time, up to what the car covers at the bound in a few tenths of a second plus a
// little for the physics settling it, and each motion taken spends the distance it jumps. Over any
// stretch of the server's time a car is taken no further than the bound times that stretch and one
// full allowance, however many motions arrive and whatever their stamps say: the stamps take no part,
// and the time it fills from never moves backwards.
class CMotionAllowance {
public:
    // Full, as of now: the car has just come into play, or into its owner's hands.
    void Fill(const CVehicle& vehicle, double now);
    // Whether the jump fits in what has filled up to now; spent when it does.
    bool Spend(const CVehicle& vehicle, float jump, double now);
    // A move the server made itself (the car put back where it has it): spent whether it fits or not.
    void Charge(float move) { m_units -= move; }
    // What a full allowance holds for the vehicle, in units.
    static float Full(const CVehicle& vehicle);

private:
    float m_units = 0.0f;
    double m_time = 0.0;
    bool m_started = false;
};

// A motion of the sender's own car: no faster than the bound, and its hull no deeper inside another
// vehicle in play than a contact of the physics; the distance from the last place taken is the
// allowance's business.
bool IsMotionClaimable(const CVehicle& vehicle, const SVehicleMotionMessage& motion);

// The age the server believes of a stamped message from a client, whatever its stamp says: no more
// than half the connection's measured round trip (the layer's average ping, negative while none is
// measured) and a margin for the frames at either end, and never more than a quarter of a second.
float BelievedMessageAge(float statedAge, int averagePingMilliseconds);

// A launch from the sender's own car, in play and alive: the missile of one of its weapons, starting
// within the car's reach (its size and what it covers at the speed bound in the message's believed
// age). The weapon that fires it, or null when the launch is not claimable. Its rate of fire and its
// ammunition are the server's to count.
CWeapon* ClaimedLauncher(CVehicle& launcher, const SProjectileLaunchMessage& launch, float age);

// A weapon state's ammunition is taken from the sender only for a weapon whose shots the server fires
// itself from the trigger; a launcher's count is the server's own, spent by the launches it takes.
bool IsAmmunitionClaimable(const CWeapon& weapon);

}  // namespace gd
