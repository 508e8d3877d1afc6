#include "net/client_claims.h"

#include "base/spawn_menu_delay.h"
#include "base/vehicle_class.h"
#include "net/wire_vectors.h"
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
// A car's size: the largest road warrior's muzzle lies within this of its position.
constexpr float kCarReach = 8.0f;
// The most weapons a vehicle carries.
constexpr std::int32_t kMostWeapons = 8;

// The curve of a launch as the server flies its own: from the muzzle towards a target within the
// weapon's range, its middle half way there, on past the target by the missile's run.
bool IsShapedAsItsLaunch(const CWeapon& weapon, const SProjectileLaunchMessage& launch)
{
    const float range = weapon.definition ? static_cast<float>(weapon.definition->iMaxRange) : 0.0f;
    const Vec3 start = FromWire(launch.vectors[0]);
    const Vec3 middle = FromWire(launch.vectors[1]);
    const Vec3 end = FromWire(launch.vectors[2]);
    return IsOnTheLevelsGround(middle) && (middle - start).Length() <= range * 0.5f + kCarReach &&
           (end - middle).Length() <= range * 0.5f + CProjectile::kRunPastTarget + kCarReach;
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

bool CClaimDrift::ShowsApart(float distance, float speed, double now, bool endsSilence)
{
    const float margin = kMargin + speed * kMarginSeconds;
    if (!(distance <= margin)) {
        m_beyondSince = m_beyondSince < 0.0 ? now : m_beyondSince;
        return endsSilence || !(distance <= margin * kFarApart) || now - m_beyondSince >= kSeconds;
    }
    m_beyondSince = -1.0;
    return false;
}

float BelievedMessageAge(float statedAge, int averagePingMilliseconds)
{
    const float halfRoundTrip =
        averagePingMilliseconds > 0 ? static_cast<float>(averagePingMilliseconds) * 0.0005f : 0.0f;
    return std::clamp(statedAge, 0.0f, std::min(halfRoundTrip + kAgeMarginSeconds, kLongestBelievedAge));
}

CWeapon* ClaimedLauncher(CVehicle& launcher, const SProjectileLaunchMessage& launch, float age)
{
    if (!launcher.inPlay || !launcher.alive) {
        return nullptr;
    }
    const Vec3 start = FromWire(launch.vectors[0]);
    const float reach = kCarReach + MotionSpeedBound(launcher) * age;
    if ((start - launcher.position).Length() > reach || !IsOnTheLevelsGround(start)) {
        return nullptr;
    }
    for (std::int32_t index = 0; index < kMostWeapons; ++index) {
        CWeapon* weapon = launcher.GetWeapon(index);
        if (weapon && weapon->alive && weapon->weaponEffect == launch.effect && IsShapedAsItsLaunch(*weapon, launch)) {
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
