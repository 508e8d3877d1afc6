#pragma once

#include "ai/vehicle_facts.h"

#include <vector>

namespace gd {

// The facts of the world's vehicles, in the order of its list of all vehicles.
std::vector<SVehicleFacts> ReadWorldVehicleFacts();

}  // namespace gd
