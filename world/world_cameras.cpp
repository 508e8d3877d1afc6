/*
 * Answers the camera views' questions about the level by looking up the current world or physics
 * afresh at each call, so nothing is cached here that a change of level could leave stale. Queries
 * that fill a caller's record return false and leave it untouched when what they need is absent.
 * Two setters run the other way and pass what a view aims at to the HUD and to a vehicle's weapon.
 */
#include "world/world_cameras.h"

#include "physics/physics.h"
#include "physics/physics_state.h"
#include "physics/ray_result.h"
#include "world/definition_records.h"
#include "world/korvath_tank.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/weapon.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

namespace gd {

namespace {

// The views' obstacle ray passes through the cars' capsules and wheels; the crosshair ray meets the
// capsules rather than the hull meshes.
constexpr int kObstacleRayFlags = kRayIgnoreHullCapsules;
constexpr int kCrosshairRayFlags = kRayIgnoreHullMeshes;
// The lens flare is hidden by the ground, buildings and obstacles but sees past the cars.
constexpr int kFlareRayFlags = kRayIgnoreHullMeshes | kRayIgnoreHullCapsules;

// Both ray casts share this translation. On a miss out keeps its former contents, so a caller must
// look at the return value before reading it.
bool ToCameraHit(bool hit, const SRayResult& result, SCameraRayHit* out)
{
    if (!hit) {
        return false;
    }
    out->vPoint = result.position;
    out->vNormal = result.normal;
    out->bObject = result.hit != nullptr;
    // A hit can come without a physics object; it still counts as a hit, with bObject false and no
    // entity.
    out->pEntity = result.hit ? result.hit->owner : nullptr;
    return true;
}

}  // namespace

ox::World* CWorldCameras::GetEngineWorld() const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->engineWorld : nullptr;
}

CEntity* CWorldCameras::GetLocalVehicle() const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->localVehicle : nullptr;
}

bool CWorldCameras::ReadTarget(const CEntity& target, SCameraTarget* reading) const
{
    const auto* vehicle = dynamic_cast<const CVehicle*>(&target);
    if (!vehicle) {
        return false;
    }
    reading->bAlive = vehicle->alive;
    reading->vPosition = vehicle->position;
    reading->vForward = vehicle->at;
    reading->vAngularVelocity = vehicle->angularVelocity;
    // A vehicle whose type has not been set has no definition yet; its follow offset is then zero.
    reading->vCameraFollow = vehicle->definition ? vehicle->definition->vCameraFollow : Vec3();
    reading->bRoadWarrior = vehicle->IsRoadWarrior();
    const auto* wheeled = dynamic_cast<const CWheeledVehicle*>(vehicle);
    reading->vMouseMotion = wheeled ? wheeled->lookInput : Vec2();
    // A wheeled vehicle without a weapon answers with its own position, the same value other
    // vehicles get here.
    reading->vWeaponPosition = wheeled ? wheeled->GetWeaponPosition() : vehicle->position;
    return true;
}

bool CWorldCameras::GetGroundHeight(const Vec3& position, float* height) const
{
    const CWorldEntity* world = GetWorld();
    if (!world || !world->surfaceGrid) {
        return false;
    }
    *height = world->surfaceGrid->GetHeight(position);
    return true;
}

bool CWorldCameras::GetSurfaceType(const Vec3& position, std::int32_t* type) const
{
    const CWorldEntity* world = GetWorld();
    if (!world || !world->surfaceGrid) {
        return false;
    }
    *type = world->surfaceGrid->GetSurfaceType(position);
    return true;
}

bool CWorldCameras::CastRayBetween(const Vec3& from, const Vec3& to, SCameraRayHit* hit) const
{
    const CPhysics* physics = GetPhysics();
    SRayResult result;
    // ToCameraHit takes the result by reference and reads it only in its body, after the ray has
    // filled it, so the order in which the arguments are evaluated does not matter.
    return physics && ToCameraHit(physics->CastRayBetween(from, to, &result, kObstacleRayFlags), result, hit);
}

bool CWorldCameras::CastRay(const Vec3& origin, const Vec3& direction, float length, SCameraRayHit* hit) const
{
    const CPhysics* physics = GetPhysics();
    SRayResult result;
    return physics &&
           ToCameraHit(physics->CastRay(origin, direction, length, &result, kCrosshairRayFlags), result, hit);
}

bool CWorldCameras::IsRayClear(const Vec3& origin, const Vec3& direction, float length) const
{
    const CPhysics* physics = GetPhysics();
    // Without physics nothing can block the ray, so it counts as clear; the two casts above agree
    // by reporting no hit.
    return !physics || physics->IsRayClear(origin, direction, length, kFlareRayFlags);
}

bool CWorldCameras::SteppedThisFrame() const
{
    const CPhysics* physics = GetPhysics();
    return physics && physics->SteppedThisFrame();
}

bool CWorldCameras::GetShaker(SCameraShaker* shaker) const
{
    const CWorldEntity* world = GetWorld();
    if (!world || !world->korvathTank) {
        return false;
    }
    // Read at each call rather than kept, so a Korvath definition stored later changes the shake
    // at once.
    const SKorvathDefinition& definition = GetWorldDefinitions().korvathDef;
    shaker->vPosition = world->korvathTank->position;
    shaker->fShakeRadius = definition.fShakeRadius;
    shaker->fShakeForce = definition.fShakeForce;
    return true;
}

void CWorldCameras::SetCrosshairTarget(CEntity* entity)
{
    CWorldEntity* world = GetWorld();
    if (!world) {
        return;
    }
    const auto* shown = dynamic_cast<const CStaticEntity*>(entity);
    // A null entity fails the cast too, so passing null is the way to clear the crosshair.
    if (!shown) {
        world->hud.SetCrosshairTarget(nullptr);
        return;
    }
    // The HUD is handed these values rather than the entity, so health shown is that of the latest
    // call.
    SCrosshairTarget facts;
    facts.iSide = shown->side;
    facts.strName = shown->screenName;
    facts.fHealth = shown->health;
    facts.fMaxHealth = shown->maxHealth;
    facts.bDamageable = shown->damageable;
    world->hud.SetCrosshairTarget(&facts);
}

void CWorldCameras::SetAimTarget(CEntity& vehicle, const Vec3& aim)
{
    auto* aimed = dynamic_cast<CVehicle*>(&vehicle);
    // Only weapon 0 is aimed; an entity that is no vehicle, or has no such weapon, is passed over
    // silently.
    CWeapon* weapon = aimed ? aimed->GetWeapon(0) : nullptr;
    if (weapon) {
        weapon->SetAimTarget(aim);
    }
}

}  // namespace gd
