#pragma once

#include "base/neighbour.h"
#include "base/vectors.h"

// What the effects ask of the world, which presentation does not link: where a weapon that fires a
// beam has its muzzle and where its model points, how the entity an effect follows stands, the gibs an
// effect throws and the level's cull distance. It is a neighbour interface (base/neighbour.h) whose
// default answers as if there were no world: entities at the origin and dead, no gibs, and a cull
// distance of 0. The world installs the real one.
namespace gd {

class CEntity;
struct SGibInfo;

class CEffectNeighbours {
public:
    static constexpr SNeighbourName kNeighbour{"effect world"};
    virtual ~CEffectNeighbours() = default;
    // The shooter's muzzle in world coordinates.
    virtual Vec3 GetMuzzlePosition(const CEntity& /*shooter*/) const { return Vec3(); }
    // The at axis of the shooter's weapon model's world matrix.
    virtual Vec3 GetWeaponForward(const CEntity& /*shooter*/) const { return Vec3(); }
    // The entity an effect follows: its alive flag, place, velocity and squared camera distance.
    virtual bool IsEntityAlive(const CEntity& /*entity*/) const { return false; }
    virtual Vec3 GetEntityPosition(const CEntity& /*entity*/) const { return Vec3(); }
    virtual Vec3 GetEntityVelocity(const CEntity& /*entity*/) const { return Vec3(); }
    virtual float GetEntityCameraDistanceSquared(const CEntity& /*entity*/) const { return 0.0f; }
    // Throws one debris piece of the record from the position; the source, when given, lends it its
    // velocity.
    virtual void SpawnGib(const SGibInfo& /*gib*/, const Vec3& /*position*/, const CEntity* /*source*/) {}
    // The level's distance from the listener beyond which effects are not spawned.
    virtual float GetEffectCullDistance() const { return 0.0f; }
};

// The installed neighbour; its default, reported once, until another is installed.
CEffectNeighbours& GetEffectNeighbours();
// Installs the neighbour; null removes it.
void SetEffectNeighbours(CEffectNeighbours* neighbours);

}  // namespace gd
