#pragma once

#include "presentation/ui/menu_neighbours.h"

namespace gd {

// The level as the menus see it: the spawn points with their icons, the level's reinforcement values,
// the allowed classes and their costs and preparation times, the Korvath, the local car and its spawn,
// the HUD's messages, the AI's class for a spawning player and the scripts' "BeginGame".
class CWorldForMenus : public CMenuWorld {
public:
    bool IsActive() const override;
    void ResetLocalControls() override;
    SMenuLevel GetLevel() const override;
    bool IsClassAllowed(std::int32_t vehicleClass) const override;
    bool IsClassSpawnable(std::int32_t vehicleClass) const override;
    float GetPrepTime(std::int32_t vehicleClass) const override;
    std::int32_t GetReinforcementCost(std::int32_t vehicleClass) const override;
    std::vector<SMenuSpawnPoint> GetSpawnPoints() const override;
    bool GetKorvath(Vec3* position, Vec3* forward) const override;
    ELocalVehicle GetLocalVehicle() const override;
    bool IsLocalVehicleAwaitingSpawn() const override;
    bool SpawnPlayer(std::int32_t vehicleClass, const Vec3& position) override;
    void SetLocalVehicleName(const std::string& name) override;
    void ClearHudMessages() override;
    void AddHudMessage(const std::string& text) override;
    std::int32_t ChooseSpawnVehicleClass() const override;
    void BeginGame() override;
};

}  // namespace gd
