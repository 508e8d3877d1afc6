#include "net/client_claims.h"

#include "base/vehicle_class.h"
#include "net/wire_vectors.h"
#include "world/definition_records.h"
#include "world/projectile.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

// Turbo multiplies the throttle by one and a half; a car rolling downhill or knocked by a blast goes
// a little faster still.
constexpr float kTopSpeedMargin = 1.5f * 1.25f;
// What a motion may be off by besides its speed: the physics settling a car on its wheels.
constexpr float kMotionSlack = 3.0f;
// A client sends its car's motion twenty times a second: a longer silence (lost motions, or none
// sent on purpose) lets the next motion go no further than this many seconds at the bound, so that a
// car cannot wait and then leap onto another.
constexpr double kLongestMotionGap = 0.5;
// A car's size: the largest road warrior's muzzle lies within this of its position.
constexpr float kCarReach = 8.0f;
// The most weapons a vehicle carries.
constexpr std::int32_t kMostWeapons = 8;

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

bool IsMotionClaimable(const CVehicle& vehicle, const SVehicleMotionMessage& motion, const Vec3& lastPosition,
                       double secondsSinceLast)
{
    const float bound = MotionSpeedBound(vehicle);
    const float jump = (FromWire(motion.position) - lastPosition).Length();
    const double seconds = std::clamp(secondsSinceLast, 0.0, kLongestMotionGap);
    return FromWire(motion.velocity).Length() <= bound && jump <= static_cast<float>(bound * seconds) + kMotionSlack;
}

CWeapon* ClaimedLauncher(CVehicle& launcher, const SProjectileLaunchMessage& launch, float age)
{
    if (!launcher.inPlay || !launcher.alive) {
        return nullptr;
    }
    const float reach = kCarReach + MotionSpeedBound(launcher) * age;
    if ((FromWire(launch.vectors[0]) - launcher.position).Length() > reach) {
        return nullptr;
    }
    for (std::int32_t index = 0; index < kMostWeapons; ++index) {
        CWeapon* weapon = launcher.GetWeapon(index);
        if (weapon && weapon->alive && weapon->weaponEffect == launch.effect) {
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
