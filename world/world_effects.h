#pragma once

#include "presentation/effects/effect_neighbours.h"

// The effects' neighbour as the world answers it: the weapons that fire beams, the entities effects
// follow and the level's cull distance. The game installs it.
namespace gd {

class CWorldEffects : public CEffectNeighbours {
public:
    // The weapon's muzzle; the shooter's position when it is no weapon.
    Vec3 GetMuzzlePosition(const CEntity& shooter) const override;
    // The at axis of the weapon model's frame; the weapon's own at axis without a model.
    Vec3 GetWeaponForward(const CEntity& shooter) const override;
    // A static entity's flags and place; anything else counts as dead, at the origin.
    bool IsEntityAlive(const CEntity& entity) const override;
    Vec3 GetEntityPosition(const CEntity& entity) const override;
    // A dynamic entity's velocity; a static one stands still.
    Vec3 GetEntityVelocity(const CEntity& entity) const override;
    float GetEntityCameraDistanceSquared(const CEntity& entity) const override;
    // Thrown by the current level's gib manager; none outside a level.
    void SpawnGib(const SGibInfo& gib, const Vec3& position, const CEntity* source) override;
    // The current level's; 0 outside a level.
    float GetEffectCullDistance() const override;
};

}  // namespace gd
