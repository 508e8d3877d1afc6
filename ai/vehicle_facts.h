#pragma once

#include "base/vectors.h"
#include "base/vehicle_class.h"

#include <cstdint>

// What the AI manager's services read of the world's vehicles, as plain values: the services work on
// these, and whoever holds a vehicle fills them in.
namespace gd {

struct SVehicleFacts {
    bool bAlive = false;
    Vec3 vPosition;
    std::int32_t iClass = kVehicleClassLight;
    std::int32_t iSlot = 0;  // the index in the world's list of all vehicles
};

}  // namespace gd
