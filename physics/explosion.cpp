/*
 * Applies a blast by colliding a temporary sphere with the awake space and handling each target
 * the space reports. The target's first geom record gives its owner and class, and the class
 * decides who is damaged or pushed. Strength fades linearly from the centre to the radius. Damage
 * to the tank goes to its weapons one by one, each by its own distance.
 */
#include "physics/collision_engine.h"
#include "physics/physics.h"
#include "physics/resting_bodies.h"
#include "world/korvath_tank.h"
#include "world/vehicle.h"
#include "world/weapon.h"
#include "world/wheel.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <cmath>

namespace gd {

namespace {

const Vec3 kUp(0.0f, 1.0f, 0.0f);

// The push of a blast: away from the centre, raised twice as steeply, scaled by the magnitude.
Vec3 BlastForce(Vec3 away, float magnitude)
{
    // An away of (3, 2, 0) becomes (3, 4, 0), so a magnitude of 10 gives (6, 8, 0): distance
    // affects the push only through the magnitude.
    away.y *= 2.0f;
    return away.Normalised() * magnitude;
}

// ODE uses an added force for the next step only, so with steps of 0.01 s a force of 1000 on a
// mass of 10 adds a speed of 1.
void AddForce(dBodyID body, const Vec3& force)
{
    dBodyAddForce(body, force.x, force.y, force.z);
}

void BlastWheeledVehicle(CWheeledVehicle& vehicle, const SGeomUserData& record, const Vec3& centre, const Vec3& away,
                         float falloff, float strength)
{
    if (!GetWorldNetwork().IsAuthority() && !vehicle.authority) {
        return;
    }
    if (falloff <= 0.0f) {
        return;
    }
    const float magnitude = falloff * strength;
    const Vec3 force = BlastForce(away, magnitude);
    // Damage comes before the body checks, so a vehicle without a body here, or one held asleep,
    // is still hurt though not pushed.
    vehicle.TakeBlastDamage(magnitude);
    const dBodyID body = vehicle.physicsState.body;
    if (!body || !vehicle.IsSimulatedHere() || (!dBodyIsEnabled(body) && IsHeldAsleep(&record))) {
        return;
    }
    WakeResting(body, &record);
    AddForce(body, force);
    // The nearest wheel takes the same force in full on top of the hull's, not a share of it.
    const CWheel* wheel = vehicle.FindNearestWheel(centre);
    if (wheel && wheel->GetBody()) {
        AddForce(wheel->GetBody(), force);
    }
}

}  // namespace

bool CCollisionEngine::ApplyExplosion(const Vec3& centre, float radius, float strength)
{
    // ODE's own check would end the program on a radius that is not a number at or above 0.
    if (!m_awakeSpace || !(radius >= 0.0f) || !std::isfinite(radius)) {
        return false;
    }
    const dGeomID probe = dCreateSphere(nullptr, radius);
    dGeomSetPosition(probe, centre.x, centre.y, centre.z);
    // The callback receives only the engine pointer, so the strength travels in this member and
    // must be set before the collision call.
    m_blastStrength = strength;
    // ODE pairs by bounding boxes, so a target can arrive from outside the sphere; its falloff is
    // then zero or less. A nested space arrives as one target, so its geoms do not each take the
    // blast.
    dSpaceCollide2(probe, reinterpret_cast<dGeomID>(m_awakeSpace), this, &ExplosionCallback);
    dGeomDestroy(probe);
    return true;
}

void CCollisionEngine::ExplosionCallback(void* data, dGeomID o1, dGeomID o2)
{
    static_cast<CCollisionEngine*>(data)->BlastPair(o1, o2);
}

void CCollisionEngine::BlastPair(dGeomID o1, dGeomID o2)
{
    const bool sphere1 = !dGeomIsSpace(o1) && dGeomGetClass(o1) == dSphereClass;
    const bool sphere2 = !dGeomIsSpace(o2) && dGeomGetClass(o2) == dSphereClass;
    const bool space1 = dGeomIsSpace(o1);
    const bool space2 = dGeomIsSpace(o2);
    if (!(sphere1 && (space2 || sphere2)) && !(sphere2 && space1)) {
        return;
    }
    // The probe has no record; the other geom, or a space's first geom, stands for the target.
    const bool targetFirst = space1 || (sphere1 && sphere2 && GeomRecord(o1));
    const dGeomID probe = targetFirst ? o2 : o1;
    const dGeomID target = targetFirst ? o1 : o2;
    const SGeomUserData* record = nullptr;
    if (dGeomIsSpace(target)) {
        const auto space = reinterpret_cast<dSpaceID>(target);
        record = dSpaceGetNumGeoms(space) > 0 ? GeomRecord(dSpaceGetGeom(space, 0)) : nullptr;
    } else {
        record = GeomRecord(target);
    }
    if (!record || !record->owner) {
        return;
    }
    const dReal* probeCentre = dGeomGetPosition(probe);
    const Vec3 centre(static_cast<float>(probeCentre[0]), static_cast<float>(probeCentre[1]),
                      static_cast<float>(probeCentre[2]));
    const float radius = static_cast<float>(dGeomSphereGetRadius(probe));
    CStaticEntity& entity = *record->owner;
    Vec3 away = entity.position - centre;
    // A blast exactly at the entity's position has no direction, so it pushes straight up and
    // counts as 1 unit away.
    if (away.IsZero()) {
        away = kUp;
    }
    // At distance 5 in a radius of 20 this is 0.75; at the radius it is 0, and beyond it negative,
    // so each use tests for above 0.
    const float falloff = 1.0f - away.Length() / radius;

    switch (record->collisionClass) {
    case kCollisionWheeledHull:
    case kCollisionWheel:
        BlastWheeledVehicle(static_cast<CWheeledVehicle&>(entity), *record, centre, away, falloff, m_blastStrength);
        break;
    case kCollisionKorvath:
    case kCollisionWeaponOrPart:
        if (!GetWorldNetwork().IsAuthority()) {
            break;
        }
        // Only a class 3 record's owner is a vehicle (a drone or the tank); a weapon or part may stand
        // first in the tank's space, and then the space is the tank's.
        if (record->collisionClass == kCollisionKorvath && static_cast<CVehicle&>(entity).IsDrone()) {
            if (falloff > 0.0f) {
                entity.TakeBlastDamage(falloff * m_blastStrength);
            }
        } else {
            // The space's own falloff is not tested here, because a weapon may be within the
            // radius when the owner's position is not.
            BlastKorvathWeapons(centre, radius);
        }
        break;
    case kCollisionDebris: {
        // Debris is pushed without an authority check and takes no damage. A target that is a
        // space has no body of its own.
        const dBodyID body = dGeomIsSpace(target) ? nullptr : dGeomGetBody(target);
        if (body && falloff > 0.0f) {
            WakeResting(body, record);
            AddForce(body, BlastForce(away, falloff * m_blastStrength));
        }
        break;
    }
    default:
        break;
    }
}

void CCollisionEngine::BlastKorvathWeapons(const Vec3& centre, float radius) const
{
    const CKorvathTank* tank = m_pWorld ? m_pWorld->korvathTank : nullptr;
    if (!tank) {
        return;
    }
    for (CWeapon* weapon : tank->weapons) {
        const dGeomID mesh = weapon->physicsState.meshGeom;
        // The mesh geom's place is preferred, with the weapon's own position standing in when it
        // has none.
        const Vec3 point = mesh ? FromOdeVector(dGeomGetPosition(mesh)) : weapon->position;
        // A weapon 6 away in a radius of 10 takes 0.4 of the strength: 20 out of 50.
        const float damage = (1.0f - (point - centre).Length() / radius) * m_blastStrength;
        if (damage > 0.0f) {
            weapon->TakeBlastDamage(damage);
        }
    }
}

bool CPhysics::ApplyExplosion(const Vec3& centre, float radius, float strength)
{
    return m_pCollision->ApplyExplosion(centre, radius, strength);
}

}  // namespace gd
