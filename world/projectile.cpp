/*
 * Flies a missile along a spline from launch to explosion. Launch starts one fired here and
 * InitFromNetwork one reported by a peer; both run Init, then BuildPath, which needs the effect
 * and the three points and marks the missile alive. Physics-step messages then drive Update, which
 * places it by its age as a fraction of the flight duration and has CheckWayAhead test the way.
 * Impact, the end of the path or lost health lead to Explode, which frees path and model and
 * clears alive, so code that runs after it must not use them.
 */
#include "world/projectile.h"

#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model.h"
#include "skel/shell_report.h"
#include "world/spline_path.h"
#include "world/surface_grid.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/world_ai.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gd {

namespace {

constexpr float kCheckInterval = 0.1f;
// Below this fraction there is room for the look-ahead: 0.999 plus 0.001 is 1, the end of the
// path.
constexpr float kPathEnd = 0.999f;
constexpr float kLookAhead = 0.001f;
// Cosine of the angle to +z, about 0.8 degrees; a heading closer than that counts as straight
// ahead.
constexpr float kStraightAhead = 0.9999f;
constexpr float kArcPerDistance = 0.01f;
constexpr float kKorvathOvershoot = 100.0f;
constexpr float kKorvathEndDrop = 30.0f;
constexpr const char* kExplosionEffect = "Effect_particle_exp01";

// Line-of-sight and ray flags of each missile's collision check.
struct SCheckFlags {
    int lineOfSight;
    int ray;
};
constexpr SCheckFlags kRoadWarriorMissileFlags{kRayIgnoreHullMeshes | kRayIgnoreHullCapsules,
                                               kRayIgnoreHullMeshes | kRayIgnoreHullCapsules};
// The tank's missile passes through its own side; its line of sight meets a wheeled hull's capsule
// and wheels, and its ray then the hull's mesh.
constexpr SCheckFlags kKorvathMissileFlags{kRayIgnoreKorvath | kRayIgnoreHullMeshes | kRayIgnoreProjectiles,
                                           kRayIgnoreKorvath | kRayIgnoreHullCapsules | kRayIgnoreProjectiles};

// Only Launch takes numbers from here; a missile from the network keeps the number its sender gave
// it.
std::uint32_t g_nextShotNumber = 0;

bool IsMissileEffect(std::int32_t effectSlot)
{
    return effectSlot == CProjectile::kRoadWarriorMissile || effectSlot == CProjectile::kKorvathMissile;
}

}  // namespace

CProjectile::CProjectile()
{
    geomData.collisionClass = kCollisionProjectile;
    geomData.owner = this;
    screenName = "Korvath Missile";
}

CProjectile::~CProjectile()
{
    delete model;
    model = nullptr;
    delete path;
}

bool CProjectile::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgPhysicsStep:
        Update(message.FloatArgument());
        return true;
    case kMsgDrive:
        return true;
    case kMsgFullStateToPeer:
        // The state goes only to the peer named in the message, and only for a missile in flight,
        // as a dead one has no path left to fly.
        if (alive && message.pArg1) {
            netlib::SPeerId peer = netlib::UNASSIGNED_PLAYER_ID;
            message.pArg1->GetPeerId(&peer);
            GetWorldNetwork().SendProjectileTo(peer, *this);
        }
        [[fallthrough]];
    case kMsgDeathCheck:
        if (health <= 0.0f && alive) {
            OnDestroyed();
        }
        return true;
    default:
        return CStaticEntity::HandleMessage(message);
    }
}

void CProjectile::Init(const netlib::SPeerId& peer, std::uint32_t shot, std::uint8_t slot, std::int32_t effectSlot)
{
    ownerPeer = peer;
    shotNumber = shot;
    launcherSlot = slot;
    effectIndex = effectSlot;
    effect = &GetWorldDefinitions().weaponEffects[static_cast<std::size_t>(effectSlot)];
    CreateModel(effect->strModelPath);
    trailEffect.clear();
    damageable = true;
    health = static_cast<float>(effect->iHealth);
    maxHealth = health;
    armourType = 0;
    screenName = effectSlot == kKorvathMissile ? "Korvath Missile" : "Missile";
}

void CProjectile::Launch(CWeapon& weapon, const Vec3& target)
{
    // A weapon without a definition yields -1, which is no missile effect, so the test below
    // refuses it before the effect table is indexed.
    const std::int32_t effectSlot = weapon.definition ? weapon.definition->weaponEffect : -1;
    if (!IsMissileEffect(effectSlot)) {
        ShellReportWarning("A missile was fired by a weapon that fires none: no missile");
        return;
    }
    Init(weapon.owner->ownerPeer, g_nextShotNumber++, weapon.owner->slot, effectSlot);
    start = weapon.muzzlePoint;
    const float distance = (target - start).Length();
    // The lift grows by one unit per hundred of distance up to the effect's cruise height: a
    // target 500 away gives 5, if the cruise height allows it.
    const float arc = std::min(distance * kArcPerDistance, effect->fCruiseHeight);
    const Vec3 forward = weapon.GetMuzzleDirection();
    const bool korvath = weapon.weaponType == kKorvathMissiles;
    // The control point lies along the barrel, not on the line to the target, so the missile
    // leaves in the direction of the muzzle and bends toward the target afterwards.
    control = start + forward * (distance * 0.5f);
    if (korvath) {
        control += weapon.GetMuzzleUp() * arc;
    }
    const Vec3 onward = target - control;
    // The end lies beyond the target on the line from the control point. When the two coincide
    // that line has no direction, and the muzzle's is used instead.
    end = target + (onward.IsZero() ? forward : onward.Normalised()) * (korvath ? kKorvathOvershoot : kRunPastTarget);
    // Lowered once, here, so that every peer flies the path as sent.
    if (IsKorvathMissile()) {
        end.y -= kKorvathEndDrop;
    }
    BuildPath();
    GetWorldNetwork().SendProjectileSpawn(*weapon.owner, *this);
}

bool CProjectile::InitFromNetwork(const netlib::SPeerId& peer, std::uint32_t shot, std::uint8_t slot,
                                  std::int32_t effectSlot, const Vec3& startPoint, const Vec3& controlPoint,
                                  const Vec3& endPoint, float flightAge)
{
    const CWorldEntity* world = GetWorld();
    // An effect without forward speed would fly for ever: the missile would never leave the world.
    if (!IsMissileEffect(effectSlot) ||
        !(GetWorldDefinitions().weaponEffects[static_cast<std::size_t>(effectSlot)].fSpeed > 0.0f) ||
        !startPoint.IsFinite() || !controlPoint.IsFinite() || !endPoint.IsFinite() || std::isnan(flightAge) || !world ||
        !world->GetVehicle(slot)) {
        // The network's reader counts and logs the refusal, a line a second at most per peer.
        return false;
    }
    Init(peer, shot, slot, effectSlot);
    start = startPoint;
    control = controlPoint;
    end = endPoint;
    BuildPath();
    // The clamp also takes an infinite age. An age beyond the flight gives a fraction of exactly
    // 1, which is not past the end, so the missile waits at its end point and explodes on the next
    // step that adds time.
    Update(std::clamp(flightAge, 0.0f, flightDuration));
    return true;
}

void CProjectile::BuildPath()
{
    path = new CSplinePath();
    path->AddPoint(start);
    path->AddPoint(control);
    path->AddPoint(end);
    path->BuildTangents();
    // The length is that of the two straight legs, not of the curve: legs of 300 and 1200 at speed
    // 500 give a flight of 3 seconds.
    const float length = (control - start).Length() + (end - control).Length();
    flightDuration = effect->fSpeed != 0.0f ? length / effect->fSpeed : std::numeric_limits<float>::infinity();
    position = path->GetPointAt(0.0f);
    lookAhead = position;
    // The first check starts from the muzzle, so it also covers the stretch flown before it,
    // including a flight caught up from the network.
    lastCheckPoint = position;
    if (IsKorvathMissile()) {
        GetPhysics()->CreateProjectileGeom(*this);
    }
    alive = true;
    trailEffect = effect->strEffect;
    if (CEffectManager* effects = GetEffectManager()) {
        effects->SpawnAttachedEffect(trailEffect, this);
    }
}

bool CProjectile::IsKorvathMissile() const
{
    return effect && effect->effectType == kKorvathMissile;
}

void CProjectile::Update(float dt)
{
    if (!alive) {
        return;
    }
    age += dt;
    checkTimer += dt;
    const float f = age / flightDuration;
    if (f > 1.0f) {
        // The effect is spawned here, so Explode is told not to add a second one.
        if (CEffectManager* effects = GetEffectManager()) {
            effects->SpawnEffect(kExplosionEffect, position, Vec3());
        }
        Explode(false);
        return;
    }
    position = path->GetPointAt(f);
    if (f < kPathEnd) {
        lookAhead = path->GetPointAt(f + kLookAhead);
        // On a frame with a physics step the check is put off, not dropped: the timer keeps
        // running and lastCheckPoint stays, so the next check covers the longer stretch.
        if (checkTimer > kCheckInterval && !GetPhysics()->SteppedThisFrame()) {
            checkTimer = 0.0f;
            if (CheckWayAhead()) {
                // The missile has exploded and its model is gone, so neither heading nor model may
                // be updated.
                return;
            }
        }
        TurnToHeading();
    }
    UpdateModelTransform();
}

bool CProjectile::CheckWayAhead()
{
    const SCheckFlags flags = effectIndex == kKorvathMissile ? kKorvathMissileFlags : kRoadWarriorMissileFlags;
    if (CPhysics::IsLineOfSightClear(lastCheckPoint, lookAhead, flags.lineOfSight)) {
        // The next check starts from the position, not from lookAhead, so successive stretches
        // overlap and leave no gap.
        lastCheckPoint = position;
        return false;
    }
    // The line of sight meets shapes the ray passes (a hull's capsule, the wheels): a ray that meets
    // nothing leaves the way clear.
    SRayResult result;
    if (!GetPhysics()->CastRayBetween(lastCheckPoint, lookAhead, &result, flags.ray)) {
        lastCheckPoint = position;
        return false;
    }
    // A hit shape without an owner is treated as ground: the surface grid picks the impact effect,
    // and the explosion brings none of its own.
    CStaticEntity* target = result.hit ? result.hit->owner : nullptr;
    const CWorldEntity* world = GetWorld();
    if (!target) {
        if (world && world->surfaceGrid) {
            world->surfaceGrid->SpawnImpactEffect(result.position, effectIndex);
        }
        Explode(false);
        return true;
    }
    // The launching vehicle does not stop its own missile, which could otherwise explode as it
    // leaves the muzzle.
    if (world && target == world->GetVehicle(launcherSlot)) {
        lastCheckPoint = position;
        return false;
    }
    const std::int32_t targetClass = result.hit->collisionClass;
    // Only these two classes take a direct hit here. Anything else is left to the blast, which
    // Explode applies in both branches.
    if (targetClass == kCollisionKorvath || targetClass == kCollisionStructure) {
        target->TakeHit(result.position, effectIndex, nullptr, result.normal);
        Explode(false);
    } else {
        Explode(true);
    }
    return true;
}

void CProjectile::TurnToHeading()
{
    const Vec3 heading = lookAhead - position;
    if (heading.IsZero()) {
        return;
    }
    const Vec3 v = heading.Normalised();
    if (v.z >= kStraightAhead) {
        return;
    }
    Vec3 axis;
    Vec3(0.0f, 0.0f, 1.0f).Cross(v, axis);
    // The angle below is measured from +z, so the turn starts from no rotation each time; added to
    // the last orientation, the turns would pile up.
    orientation = ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    // Straight back along -z leaves no axis between the two: half a turn about up.
    if (axis.Length() < 1e-6f) {
        RotateOrientation(orientation, Vec3(0.0f, 1.0f, 0.0f), 180.0f);
        return;
    }
    // The cross product is only as long as the sine of the angle, so it is normalised first. A
    // heading along +x has z 0 and gives a turn of 90 degrees.
    RotateOrientation(orientation, axis.Normalised(), SafeAcos(v.z) * kDegreesPerRadian);
}

void CProjectile::OnDestroyed()
{
    if (!alive) {
        return;
    }
    CWorldNetwork& network = GetWorldNetwork();
    if (network.IsServer()) {
        // The server tells the peers before Explode, while the missile is still alive and whole.
        network.SendProjectileExplode(*this);
    }
    Explode(true);
}

void CProjectile::Explode(bool withEffect)
{
    // Several paths lead here, and a second call must not repeat the blast or free anything twice.
    if (!alive) {
        return;
    }
    CEffectManager* effects = GetEffectManager();
    if (withEffect && effects) {
        effects->SpawnEffect(kExplosionEffect, position, Vec3());
    }
    GetPhysics()->ApplyExplosion(position, effect->fBlastRadius, effect->fMagnitude);
    if (IsKorvathMissile()) {
        GetPhysics()->DestroyProjectileGeom(*this);
    }
    delete path;
    // Cleared because the destructor deletes path and model again when the object itself goes.
    path = nullptr;
    alive = false;
    delete model;
    model = nullptr;
    // The object outlives its explosion for a while, so the AI is told to drop it as a target now.
    GetWorldAI().ForgetTarget(this);
}

}  // namespace gd
