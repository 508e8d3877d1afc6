#pragma once

#include "world/trigger_manager.h"

#include <luabind/luabind.hpp>

// The trigger manager as the level scripts see it: "CTrigger" with its "AddTrigger" overloads, a
// timed trigger on a point (delay, function name, position), a timed trigger on a building of the
// running level (building, delay, function name) and a proximity trigger (position, radius, function
// name, vehicle kind).
namespace gd {

luabind::class_<CTriggerManager> DescribeTriggerManager();

}  // namespace gd
