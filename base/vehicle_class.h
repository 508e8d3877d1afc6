#pragma once

#include <cstdint>

// The classes of vehicle (a vehicle's `vehicleType`), as the world, the physics, the AI and the scripts
// number them; -1 is a vehicle without a class.
namespace gd {

enum EVehicleClass : std::int32_t {
    kVehicleClassLight = 0,
    kVehicleClassMedium = 1,
    kVehicleClassHeavy = 2,
    kVehicleClassObjective = 3,
    kVehicleClassKorvath = 4,
    kVehicleClassDrone = 5,
};

// The road warriors: the three classes a player or the AI drives into battle.
inline bool IsRoadWarriorClass(std::int32_t vehicleClass)
{
    return vehicleClass >= kVehicleClassLight && vehicleClass <= kVehicleClassHeavy;
}

// The classes that run on wheels: the road warriors and the objective vehicle.
inline bool IsWheeledClass(std::int32_t vehicleClass)
{
    return vehicleClass >= kVehicleClassLight && vehicleClass <= kVehicleClassObjective;
}

}  // namespace gd
