#pragma once

#include "presentation/effects/effect_neighbours.h"

// The effects' neighbour as the world answers it: the weapons that fire beams. The game installs it.
namespace gd {

class CWorldEffects : public CEffectNeighbours {
public:
    // The weapon's muzzle; the shooter's position when it is no weapon.
    Vec3 GetMuzzlePosition(const CEntity& shooter) const override;
    // The at axis of the weapon model's frame; the weapon's own at axis without a model.
    Vec3 GetWeaponForward(const CEntity& shooter) const override;
};

}  // namespace gd
