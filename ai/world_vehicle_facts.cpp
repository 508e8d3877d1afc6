#include "ai/world_vehicle_facts.h"

#include "world/vehicle.h"
#include "world/world_entity.h"

namespace gd {

std::vector<SVehicleFacts> ReadWorldVehicleFacts()
{
    std::vector<SVehicleFacts> facts;
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return facts;
    }
    for (std::size_t index = 0; index < world->vehicles.size(); ++index) {
        const CVehicle* vehicle = world->vehicles[index];
        // An empty entry keeps its place in the order, as a vehicle out of play.
        SVehicleFacts fact;
        fact.iSlot = static_cast<std::int32_t>(index);
        if (vehicle) {
            fact.bAlive = vehicle->alive;
            fact.vPosition = vehicle->position;
            fact.iClass = vehicle->vehicleType;
            fact.iSlot = vehicle->slot;
        }
        facts.push_back(fact);
    }
    return facts;
}

}  // namespace gd
