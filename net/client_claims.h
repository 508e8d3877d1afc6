#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"
#include "net/game_messages.h"

#include <cstdint>

// What the server believes a client about its own car. Ownership is checked by the readers; these are
// the bounds on what an owner may say: where its car may come into play and as what, when its car and
// the server's body of it have drifted apart, which missiles it may launch from where, and how old its
// messages may be. Where its car goes is the server's physics' business (physics/owner_claim_pull.h).
// Each bound is loose enough for an honest client's car under lag and physics, and tight enough that a
// forged message cannot reach another player's car.
namespace gd {

class CVehicle;
class CWeapon;
class CWorldEntity;

// A client's car comes into play near a building the players hold, within this many units (the
// free placement moves a car off the building by some steps).
constexpr float kPlayerSpawnReach = 100.0f;

// The speed a car may be believed to cover, in units a second: its class's top speed with turbo and a
// margin for slopes and knocks.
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

// Whether the server's body of a client's car and the car's own claims have drifted apart for good.
// An honest car's own physics and the server's part by a few units after a knock, a crash or a lost
// moment of its motions, and the claims' steering closes that again within a second; a car the server
// holds where its claims cannot go (into the ground, a building, a wall or another car) or that its
// client drives on from elsewhere stays apart, and its client is then told where the server has it.
class CClaimDrift {
public:
    // How far apart the two may be, in units, and for how long, in seconds of the server's time, before
    // they count as apart: a few units, and what the car covers in a fifth of a second at the claimed
    // speed, as a frame or two of either machine's physics apart; beyond three times that at once.
    static constexpr float kMargin = 6.0f;
    static constexpr float kMarginSeconds = 0.2f;
    static constexpr double kSeconds = 0.75;
    static constexpr float kFarApart = 3.0f;
    // A claim that ends a silence is measured against the body as the two will lie this long on (see
    // PartingSpeed): the car the server drove on blind may head elsewhere than its owner's, and the
    // claims' steering cannot turn a car at speed against its tyres. A second: the two part further
    // still while the drift counts, and on another line the owner's car meets ground the server's does
    // not, so a few units told at once beat many told later.
    static constexpr float kSilencePartingSeconds = 1.0f;
    // An honest client sends twenty claims a second: one sent this long, in milliseconds of its own
    // clock, after the last the server took ends a silence of its client's. A frame of the server's
    // that read a bunch of claims late is no silence, as the client spoke all along; nor is a stalled
    // frame of the client's, after which both machines step the time it took (see
    // CDynamicsEngine::MostCarriedTime) and the claims' steering holds the two together.
    static constexpr std::int32_t kSilenceMilliseconds = 1000;

    // How fast, in units a second, a claimed car and the server's body of it part: at their velocities,
    // or once each car's tyres take it where it faces, whichever is faster. A car whose owner turned it
    // hard may still slide along its old way with its nose elsewhere, and it swings round to its nose in
    // the next second while the body the server drove on straight goes on straight.
    static float PartingSpeed(const Vec3& claimedVelocity, const ox::Quaternion& claimedFacing,
                              const Vec3& bodyVelocity, const ox::Quaternion& bodyFacing);
    // The distance between a claim and the body at that time, and the speed the claim says (no more
    // than the car's speed bound). A claim that ends a silence of its client's, while the server drove
    // its car on as it was last driven, counts as apart as soon as it is beyond the plain margin.
    bool ShowsApart(float distance, float speed, double now, bool endsSilence);
    // The client was told where its car is: the drift is measured afresh.
    void Forget() { m_beyondSince = -1.0; }
    // A claim the server takes, stamped by its client's clock when it was sent: whether it ends a
    // silence. The first after a placement does not.
    bool TakeSent(std::uint32_t stamp);
    // The client's car was put into play: its claims start afresh.
    void Restart() { *this = CClaimDrift(); }

private:
    double m_beyondSince = -1.0;
    bool m_sentAny = false;
    std::uint32_t m_lastSent = 0;
};

// The age the server believes of a stamped message from a client, whatever its stamp says: no more
// than half the connection's measured round trip (the layer's average ping, negative while none is
// measured) and a margin for the frames at either end, and never more than a quarter of a second.
float BelievedMessageAge(float statedAge, int averagePingMilliseconds);

// A launch from the sender's own car, in play and alive: the missile of one of its weapons, shaped as
// the server's own launcher fires one from the weapon as the server has it: starting at its muzzle (but
// for the drift the server allows the car's claims and what the car covers in the message's believed
// age), in the valley, with no building, obstacle or valley wall between it and the muzzle; its middle
// on the muzzle's line (within 25 degrees of where the server has it point) half way to a target within
// the weapon's range; its end the missile's run past that target, which lies off the middle's line by no
// more than the weapon's scatter (and 6 degrees). The weapon that fires it, or null when the launch is
// not claimable. Its rate of fire and its ammunition are the server's to count.
CWeapon* ClaimedLauncher(CVehicle& launcher, const SProjectileLaunchMessage& launch, float age);

// A weapon state's ammunition is taken from the sender only for a weapon whose shots the server fires
// itself from the trigger; a launcher's count is the server's own, spent by the launches it takes.
bool IsAmmunitionClaimable(const CWeapon& weapon);

}  // namespace gd
