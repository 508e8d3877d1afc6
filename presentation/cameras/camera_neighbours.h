#pragma once

#include "base/entity.h"
#include "base/neighbour.h"
#include "base/vectors.h"

#include <cstdint>

namespace ox {
struct World;
}

// What the views ask of the game around them, which presentation does not link: the entity a view
// follows, the level world with its ground and rays, the HUD's crosshair and the player's weapon.
// It is a neighbour interface (base/neighbour.h) whose default answers as if there were no level (no
// engine world, no entity known, no ground, rays that meet nothing); the world and the game install
// the real one, tests install their own.
namespace gd {

// One reading of the entity a view follows, taken once per update.
struct SCameraTarget {
    bool bAlive = false;
    Vec3 vPosition;
    Vec3 vForward{0.0f, 0.0f, 1.0f};
    Vec3 vAngularVelocity;  // radians per second
    // Its vehicle definition's vCameraFollow: distance behind, height above, look height.
    Vec3 vCameraFollow;
    Vec2 vMouseMotion;  // the pair the input writes into the vehicle
    bool bRoadWarrior = false;
    Vec3 vWeaponPosition;  // the first weapon's mount, else the entity's position
};

// Where a ray stopped; bObject is clear for a hit on something that is no physics object (the ground).
struct SCameraRayHit {
    Vec3 vPoint;
    Vec3 vNormal;
    bool bObject = false;
    CEntity* pEntity = nullptr;  // the hit object's entity, when it has one
};

// The Korvath tank's place and how hard it shakes the views near it.
struct SCameraShaker {
    Vec3 vPosition;
    float fShakeRadius = 0.0f;
    float fShakeForce = 0.0f;
};

class CCameraWorld {
public:
    static constexpr SNeighbourName kNeighbour{"camera world"};
    virtual ~CCameraWorld() = default;
    // The level's engine world: the key under which its views share one camera.
    virtual ox::World* GetEngineWorld() const { return nullptr; }
    // The local player's vehicle, null without one.
    virtual CEntity* GetLocalVehicle() const { return nullptr; }
    // False for an entity the world does not know as a vehicle or the tank.
    virtual bool ReadTarget(const CEntity& /*target*/, SCameraTarget* /*reading*/) const { return false; }
    // False where the level has no ground grid.
    virtual bool GetGroundHeight(const Vec3& /*position*/, float* /*height*/) const { return false; }
    // The ground's surface type at the point; false where the level has no ground grid.
    virtual bool GetSurfaceType(const Vec3& /*position*/, std::int32_t* /*type*/) const { return false; }
    // The obstacle ray (query flags 4), from one point to the other.
    virtual bool CastRayBetween(const Vec3& /*from*/, const Vec3& /*to*/, SCameraRayHit* /*hit*/) const
    {
        return false;
    }
    // The crosshair ray (query flags 2), along a unit direction.
    virtual bool CastRay(const Vec3& /*origin*/, const Vec3& /*direction*/, float /*length*/,
                         SCameraRayHit* /*hit*/) const
    {
        return false;
    }
    // The lens flare's ray (query flags 6, through the cars' hull meshes and capsules), along a unit
    // direction: true when it meets nothing.
    virtual bool IsRayClear(const Vec3& /*origin*/, const Vec3& /*direction*/, float /*length*/) const { return true; }
    virtual bool SteppedThisFrame() const { return false; }
    // False when the level has no Korvath tank.
    virtual bool GetShaker(SCameraShaker* /*shaker*/) const { return false; }
    // The HUD's crosshair target, null for none.
    virtual void SetCrosshairTarget(CEntity* /*entity*/) {}
    // Aims the first weapon of the vehicle at the point.
    virtual void SetAimTarget(CEntity& /*vehicle*/, const Vec3& /*aim*/) {}
};

// The installed world neighbour; its default, reported once, until another is installed.
CCameraWorld& GetCameraWorld();
// Null while none is installed; never reports.
CCameraWorld* GetInstalledCameraWorld();
// Installs the neighbour; null removes it.
void SetCameraWorld(CCameraWorld* world);

}  // namespace gd
