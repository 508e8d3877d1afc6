#pragma once

#include "world/wheeled_vehicle.h"

// The light, medium and heavy cars of players and bots. A car waits without a class until it is
// spawned; destruction blasts by its class, takes it out of play and strips the class again, and the
// player's own car then waits for a key to open the spawn menu.
namespace gd {

class CRoadWarrior : public CWheeledVehicle {
public:
    // No class until it is spawned; health 0 and the player side.
    CRoadWarrior(std::uint8_t vehicleSlot, std::uint8_t index);

    // A heavy car asks the AI for help.
    void OnDamaged() override;
    void OnDestroyed() override;
    bool IsRoadWarrior() const override { return true; }
    void Respawn() override;
    // On the authority a car leaving play below half its health costs its reinforcements, however it
    // left; then the class goes with its weapon, model and wheels.
    void OnReset() override;
    void ClearBuildingFlags() override;

    bool atBuildingToRepair = false;
    bool atActiveSpawnPoint = false;
    bool awaitingSpawn = true;
    float buildingRepairProgress = 0.0f;
};

}  // namespace gd
