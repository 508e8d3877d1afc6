#pragma once

#include "base/vectors.h"

#include <ode/ode.h>

#include <cstdint>

// The physics handles every game object carries, and the collision record each of its geoms points to
// as its ODE user data: every callback and query reaches the game object through that record.
namespace gd {

class CStaticEntity;
class CWheel;

// The game's collision classes of a collision record.
enum ECollisionClass : std::int32_t {
    kCollisionNone = 0,         // base classes before their constructor finishes
    kCollisionWheeledHull = 1,  // road warriors and objective vehicles
    kCollisionWheel = 2,
    kCollisionKorvath = 3,       // drones and the Korvath tank
    kCollisionWeaponOrPart = 4,  // weapons and Korvath parts
    kCollisionProjectile = 5,
    kCollisionDebris = 6,
    kCollisionStructure = 8,  // obstacles and spawn points
};

// How a vehicle is simulated: by its body, or moved kinematically with its body asleep, either
// following the ground under its four corners or the terrain height under its centre.
enum EPhysicsLOD : std::int32_t {
    kPhysicsLodFull = 0,
    kPhysicsLodKinematic = 1,
    kPhysicsLodTerrainFollow = 2,
};

// Steps a woken structure stays in the awake space after its last probe or contact.
constexpr std::int32_t kAwakeSteps = 200;

struct SPhysicsState {
    dBodyID body = nullptr;
    dJointID joint = nullptr;  // a wheel's hinge-2 joint
    dSpaceID space = nullptr;  // where the geoms live: the static space, or the object's own space
    dGeomID meshGeom = nullptr;
    dGeomID meshTransform = nullptr;  // carries meshGeom on moving objects
    dGeomID primitiveGeom = nullptr;
    dGeomID primitiveTransform = nullptr;  // carries primitiveGeom on vehicle hulls
    dGeomID sidesGeom = nullptr;           // a wheeled hull's sides, on its body
    // A wheeled vehicle's mass offset from its definition, negated when its mesh geom is built: from
    // then on the offset from the body (centre of mass) to the entity origin, in body space.
    Vec3 geomOffset;
    std::int32_t physicsLod = kPhysicsLodFull;
    // The body sleeps because the level of detail put it to sleep, not because ODE found it at rest.
    bool putToSleep = false;

    // Every handle null, the offset zero, full simulation: the state after construction and removal.
    void Clear() { *this = SPhysicsState(); }
};

struct SGeomUserData {
    std::int32_t collisionClass = kCollisionNone;
    std::int32_t material = -1;       // surface material of hit effects
    CStaticEntity* owner = nullptr;   // the entity; for a wheel, its vehicle
    CWheel* wheel = nullptr;          // the wheel of a wheel's record
    std::int32_t awakeCountdown = 0;  // steps left before a woken static geom sleeps again
};

// The record a geom carries; null for geoms without one (the terrain and the level's walls).
inline SGeomUserData* GeomRecord(dGeomID geom)
{
    return static_cast<SGeomUserData*>(dGeomGetData(geom));
}

}  // namespace gd
