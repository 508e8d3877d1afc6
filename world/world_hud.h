#pragma once

#include "presentation/hud/hud_neighbours.h"

// The HUD's neighbour as the world answers it: its vehicles, buildings and tank, the level's map names
// and objectives, and the game's key names. The game installs it.
namespace gd {

class CWorldHud : public CHudWorld {
public:
    // Vehicles, the tank and buildings.
    bool ReadEntity(const CEntity& entity, SHudEntity* reading) const override;
    bool ReadVehicle(const CEntity& entity, SHudVehicle* reading) const override;
    void ReadScene(SHudScene* scene) const override;
    SHudLevel ReadLevel() const override;
    std::string GetActionKeyName(EKeyAction action) const override;
    ox::World* GetEngineWorld() const override;
};

}  // namespace gd
