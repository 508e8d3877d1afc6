#pragma once

#include "base/vectors.h"

// What the effects ask of the world, which presentation does not link: where a weapon that fires a
// beam has its muzzle and where its model points. The world installs the real neighbour; until then
// every question is reported once, as a wiring fault, and answered with the origin.
namespace gd {

class CEntity;

class CEffectNeighbours {
public:
    virtual ~CEffectNeighbours() = default;
    // The shooter's muzzle in world coordinates.
    virtual Vec3 GetMuzzlePosition(const CEntity& shooter) const = 0;
    // The at axis of the shooter's weapon model's world matrix.
    virtual Vec3 GetWeaponForward(const CEntity& shooter) const = 0;
};

// The installed neighbour; the reporting one until another is installed.
CEffectNeighbours& GetEffectNeighbours();
// Installs the neighbour; null puts the reporting one back.
void SetEffectNeighbours(CEffectNeighbours* neighbours);

}  // namespace gd
