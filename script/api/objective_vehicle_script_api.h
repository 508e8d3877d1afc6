#pragma once

#include "world/objective_vehicle.h"

#include <luabind/luabind.hpp>

// The fuel tankers as scripts see them: "CObjectiveVehicle" with "OnEscape" and "IsEscaped" only.
// Scripts get one from the world's "CheckObjectiveTriggers"; one kept past its level is refused.
namespace gd {

luabind::class_<CObjectiveVehicle> DescribeObjectiveVehicle();

}  // namespace gd
