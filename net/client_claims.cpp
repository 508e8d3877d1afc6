#include "net/client_claims.h"

#include "base/spawn_menu_delay.h"
#include "base/vehicle_class.h"
#include "net/wire_vectors.h"
#include "world/definition_records.h"
#include "world/projectile.h"
#include "world/vehicle.h"
#include "world/vehicle_placement.h"
#include "world/weapon.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

// Turbo multiplies the throttle by one and a half; a car rolling downhill or knocked by a blast goes
// a little faster still.
constexpr float kTopSpeedMargin = 1.5f * 1.25f;
// What a car's motions may cover beyond its speed bound over the server's time: the bound for this
// many seconds (twenty motions a second, and up to half a second of them lost or bunched by the
// network), and the physics settling a car on its wheels.
constexpr double kAllowanceSeconds = 0.75;
constexpr float kSettlingSlack = 3.0f;
// How deep two hulls' collision boxes may be inside each other in a contact of the physics: a car
// driven into another meets it a frame late on its own machine, and its boxes are a little larger
// than its mesh.
constexpr float kContactDepth = 1.0f;
// A message's stated age is believed up to half the round trip and this margin for the frames at
// either end, and never beyond the longest.
constexpr float kAgeMarginSeconds = 0.1f;
constexpr float kLongestBelievedAge = 0.25f;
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

double PlacementPreparationSeconds(const CWorldEntity& world, std::int32_t type)
{
    return static_cast<double>(kSpawnMenuDelaySeconds) + world.GetPrepTime(type);
}

float CMotionAllowance::Full(const CVehicle& vehicle)
{
    return static_cast<float>(MotionSpeedBound(vehicle) * kAllowanceSeconds) + kSettlingSlack;
}

void CMotionAllowance::Fill(const CVehicle& vehicle, double now)
{
    m_units = Full(vehicle);
    m_time = m_started ? std::max(m_time, now) : now;
    m_started = true;
}

bool CMotionAllowance::Spend(const CVehicle& vehicle, float jump, double now)
{
    if (!m_started) {
        Fill(vehicle, now);
    }
    if (now > m_time) {
        const double filled = m_units + MotionSpeedBound(vehicle) * (now - m_time);
        m_units = static_cast<float>(std::min<double>(filled, Full(vehicle)));
        m_time = now;
    }
    if (!(jump <= m_units)) {
        return false;
    }
    m_units -= jump;
    return true;
}

bool IsMotionClaimable(const CVehicle& vehicle, const SVehicleMotionMessage& motion)
{
    if (!(FromWire(motion.velocity).Length() <= MotionSpeedBound(vehicle))) {
        return false;
    }
    return HullOverlapWithVehicles(vehicle, FromWire(motion.position), FromWire(motion.orientation)) <= kContactDepth;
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
