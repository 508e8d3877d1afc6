#include "net/client_claims.h"

#include "base/spawn_menu_delay.h"
#include "base/vehicle_class.h"
#include "net/wire_vectors.h"
#include "physics/physics.h"
#include "physics/ray_result.h"
#include "physics/spatial_helpers.h"
#include "world/definition_records.h"
#include "world/projectile.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// Turbo multiplies the throttle by one and a half; a car rolling downhill or knocked by a blast goes
// a little faster still.
constexpr float kTopSpeedMargin = CVehicle::kTurboBoost * 1.25f;
// A message's stated age is believed up to half the round trip and this margin for the frames at
// either end, and never beyond the longest.
constexpr float kAgeMarginSeconds = 0.1f;
constexpr float kLongestBelievedAge = 0.25f;
// How long, flattened onto the ground, a car's unit nose is at the least for the car to run along it:
// one pointing within about 60 degrees of straight up or down leaves the car nowhere to run.
constexpr float kLeastFlatNose = 0.5f;
// The most weapons a vehicle carries.
constexpr std::int32_t kMostWeapons = 8;

// How far a launch's line may turn from the way the server has the weapon's muzzle pointing: its owner
// turns the turret on its own machine a moment before the server hears the weapon's state, and turns
// its car on a moment before the server's body of it follows.
constexpr float kAimToleranceDegrees = 25.0f;
// How far the target that the end's run points back to may lie off the muzzle's line beyond the
// weapon's scatter (the aim's elevation, and a near target measured from the barrel's root), in degrees,
// and off twice the middle's distance, in units (the float rounding of an end a thousand units on).
constexpr float kTargetToleranceDegrees = 6.0f;
constexpr float kTargetToleranceUnits = 1.0f;
// What a launch's start may not lie behind, seen from the muzzle as the server has it: the buildings and
// the obstacles. Not the ground, which an honest car's muzzle a few units on may sit beyond over a crest,
// nor the cars, which an honest car drives among.
constexpr int kStructuresOnly =
    kRayNoTerrain | kRayIgnoreHullMeshes | kRayIgnoreHullCapsules | kRayIgnoreKorvath | kRayIgnoreProjectiles;

// A car's velocity across the ground once its tyres run it where it faces: its speed along its nose,
// or its tail while it backs. A car on its nose or its back goes where it goes.
Vec3 AlongItsFacing(const Vec3& velocity, const ox::Quaternion& facing)
{
    const Vec3 across(velocity.x, 0.0f, velocity.z);
    Vec3 ahead = QuaternionRotateVector(facing, Vec3(0.0f, 0.0f, 1.0f));
    ahead.y = 0.0f;
    const float length = ahead.Length();
    if (!(length > kLeastFlatNose)) {
        return across;
    }
    const float speed = across.Dot(ahead) < 0.0f ? -across.Length() : across.Length();
    return ahead * (speed / length);
}

float DegreesBetween(const Vec3& a, const Vec3& b)
{
    const float lengths = a.Length() * b.Length();
    if (!(lengths > 0.0f)) {
        return 180.0f;
    }
    return SafeAcos(a.Dot(b) / lengths) * kDegreesPerRadian;
}

// A missile starting inside a wall, or behind one, flies where no car's could: the start lies inside the
// valley's walls, and no building or obstacle stands between it and the muzzle.
bool IsBesideTheMuzzle(const Vec3& muzzle, const Vec3& start)
{
    return GetPhysics()->IsInsideWalls(start) && CPhysics::IsLineOfSightClear(muzzle, start, kStructuresOnly);
}

// A launch shaped as the server's own launcher fires one from the weapon as the server has it, starting
// within the reach of its muzzle and on its side of every wall: its middle on the muzzle's line, within
// the aim's tolerance, half way to a target within the weapon's range; its end the missile's run past
// that target on from the middle; the target off the middle's line by no more than the weapon's scatter
// and the target's tolerance. So the missile flies where the server's own could, and what stands in its
// way stops it.
bool IsFiredAsItsLauncherFires(const CWeapon& weapon, const SProjectileLaunchMessage& launch, float reach)
{
    if (!weapon.definition) {
        return false;
    }
    const float range = static_cast<float>(weapon.definition->iMaxRange);
    const Vec3 start = FromWire(launch.vectors[0]);
    const Vec3 middle = FromWire(launch.vectors[1]);
    const Vec3 end = FromWire(launch.vectors[2]);
    const Vec3 line = middle - start;
    const Vec3 run = end - middle;
    const float runLength = run.Length();
    if ((start - weapon.muzzlePoint).Length() > reach || line.Length() > range * 0.5f + kTargetToleranceUnits ||
        DegreesBetween(line, weapon.GetMuzzleDirection()) > kAimToleranceDegrees ||
        !(runLength > CProjectile::kRunPastTarget) || !IsBesideTheMuzzle(weapon.muzzlePoint, start)) {
        return false;
    }
    const Vec3 target = middle + run * ((runLength - CProjectile::kRunPastTarget) / runLength);
    return std::fabs((target - start).Length() - 2.0f * line.Length()) <= kTargetToleranceUnits &&
           DegreesBetween(target - start, line) <= weapon.definition->fScatter + kTargetToleranceDegrees;
}

}  // namespace

float MotionSpeedBound(const CVehicle& vehicle)
{
    const SVehicleDefinition* definition = vehicle.GetDefinition();
    return definition ? definition->fMaxSpeed * kTopSpeedMargin : 0.0f;
}

bool IsPlacementClaimable(const CWorldEntity& world, const CVehicle& vehicle, const SVehiclePlacementMessage& placement)
{
    // A client never clears its own player flag: the server says that a player left when it drops it.
    return vehicle.IsRoadWarrior() && !vehicle.inPlay && placement.player && world.IsClassSpawnable(placement.type) &&
           world.FindPlayerSpawnPointNear(FromWire(placement.position), kPlayerSpawnReach) != nullptr;
}

double PlacementPreparationSeconds(const CWorldEntity& world, std::int32_t type)
{
    return static_cast<double>(kSpawnMenuDelaySeconds) + world.GetPrepTime(type);
}

float CClaimDrift::PartingSpeed(const Vec3& claimedVelocity, const ox::Quaternion& claimedFacing,
                                const Vec3& bodyVelocity, const ox::Quaternion& bodyFacing)
{
    const float atTheirVelocities = (claimedVelocity - bodyVelocity).Length();
    const float alongTheirFacings =
        (AlongItsFacing(claimedVelocity, claimedFacing) - AlongItsFacing(bodyVelocity, bodyFacing)).Length();
    return std::fmax(atTheirVelocities, alongTheirFacings);
}

bool CClaimDrift::ShowsApart(float distance, float speed, double now, bool endsSilence)
{
    // After a silence the server drove the car blind, and the claims' steering closes neither what it
    // lost along its way nor a heading at speed: beyond the plain margin it is told at once.
    if (endsSilence && !(distance <= kMargin)) {
        return true;
    }
    const float margin = kMargin + speed * kMarginSeconds;
    if (!(distance <= margin)) {
        m_beyondSince = m_beyondSince < 0.0 ? now : m_beyondSince;
        return endsSilence || !(distance <= margin * kFarApart) || now - m_beyondSince >= kSeconds;
    }
    m_beyondSince = -1.0;
    return false;
}

bool CClaimDrift::TakeSent(std::uint32_t stamp)
{
    // The clock wraps: the time between two stamps is their difference, read as signed. A claim that an
    // older one overtook leaves the newest as the last.
    const auto since = static_cast<std::int32_t>(stamp - m_lastSent);
    const bool silence = m_sentAny && since > kSilenceMilliseconds;
    if (!m_sentAny || since > 0) {
        m_lastSent = stamp;
    }
    m_sentAny = true;
    return silence;
}

float BelievedMessageAge(float statedAge, int averagePingMilliseconds)
{
    const float halfRoundTrip =
        averagePingMilliseconds > 0 ? static_cast<float>(averagePingMilliseconds) * 0.0005f : 0.0f;
    return std::clamp(statedAge, 0.0f, std::min(halfRoundTrip + kAgeMarginSeconds, kLongestBelievedAge));
}

CWeapon* ClaimedLauncher(CVehicle& launcher, const SProjectileLaunchMessage& launch, float age)
{
    if (!launcher.inPlay || !launcher.alive || !IsOnTheLevelsGround(FromWire(launch.vectors[0]))) {
        return nullptr;
    }
    // The client's car runs ahead of the server's body of it by the message's age, and apart from it by
    // as much as the drift the server allows.
    const float speed = std::fmin(launcher.velocity.Length(), MotionSpeedBound(launcher));
    const float reach = CClaimDrift::kMargin + speed * (CClaimDrift::kMarginSeconds + age);
    for (std::int32_t index = 0; index < kMostWeapons; ++index) {
        CWeapon* weapon = launcher.GetWeapon(index);
        if (weapon && weapon->alive && weapon->weaponEffect == launch.effect &&
            IsFiredAsItsLauncherFires(*weapon, launch, reach)) {
            return weapon;
        }
    }
    return nullptr;
}

bool IsAmmunitionClaimable(const CWeapon& weapon)
{
    return weapon.weaponEffect != CProjectile::kRoadWarriorMissile &&
           weapon.weaponEffect != CProjectile::kKorvathMissile;
}

}  // namespace gd
