#include "world/road_warrior.h"

#include "world/world_entity.h"

namespace gd {

namespace {

constexpr std::int32_t kObjectiveClass = 3;
constexpr std::int32_t kDroneClass = 5;

}  // namespace

CRoadWarrior::CRoadWarrior(std::uint8_t vehicleSlot, std::uint8_t index) : CWheeledVehicle(vehicleSlot, index)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    screenName = "Roadwarrior";
    geomData.collisionClass = kCollisionWheeledHull;
    health = 0.0f;
    side = 0;
}

void CRoadWarrior::ClearBuildingFlags()
{
    atBuildingToRepair = false;
    atActiveSpawnPoint = false;
    buildingRepairProgress = 0.0f;
}

CDrone::CDrone(std::uint8_t vehicleSlot, std::uint8_t index) : CWheeledVehicle(vehicleSlot, index)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    SetVehicleType(kDroneClass);
    damageable = true;
    geomData.material = 1;
    geomData.collisionClass = kCollisionKorvath;
    physicsState.physicsLod = kPhysicsLodKinematic;
    side = 2;
}

CObjectiveVehicle::CObjectiveVehicle(std::uint8_t vehicleSlot, std::uint8_t index) : CWheeledVehicle(vehicleSlot, index)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    SetVehicleType(kObjectiveClass);
    geomData.collisionClass = kCollisionWheeledHull;
    side = 0;
}

}  // namespace gd
