// Stand-in until the world's vehicle classes exist: the world holds no vehicle the AI can read, so the
// list is empty. Replaced by reading each vehicle's alive flag, position, class and slot.
#include "ai/world_vehicle_facts.h"

namespace gd {

std::vector<SVehicleFacts> ReadWorldVehicleFacts()
{
    return {};
}

}  // namespace gd
