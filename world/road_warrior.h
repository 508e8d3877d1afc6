#pragma once

#include "world/wheeled_vehicle.h"

// The three kinds of wheeled vehicle as the world's lists keep them. Their destruction, damage
// reactions and the rest of their life are not built yet: each is its constructor, its type answers
// and the road warrior's spawn-point flags.
namespace gd {

class CRoadWarrior : public CWheeledVehicle {
public:
    // No class until it is spawned; health 0 and the player side.
    CRoadWarrior(std::uint8_t vehicleSlot, std::uint8_t index);

    bool IsRoadWarrior() const override { return true; }
    void ClearBuildingFlags() override;

    bool atBuildingToRepair = false;
    bool atActiveSpawnPoint = false;
    bool awaitingSpawn = true;
    float buildingRepairProgress = 0.0f;
};

// Drones fly kinematically on the Korvath side.
class CDrone : public CWheeledVehicle {
public:
    CDrone(std::uint8_t vehicleSlot, std::uint8_t index);

    bool IsDrone() const override { return true; }

    bool laserOn = false;
};

class CObjectiveVehicle : public CWheeledVehicle {
public:
    CObjectiveVehicle(std::uint8_t vehicleSlot, std::uint8_t index);

    bool escaped = false;
};

}  // namespace gd
