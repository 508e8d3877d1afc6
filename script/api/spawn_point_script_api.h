#pragma once

#include "world/spawn_point.h"

#include <luabind/luabind.hpp>

// The level's buildings as scripts see them: "CSpawnPoint" with its entity name, activation, type and
// screen name. Scripts get them from the world ("CreateSpawn", "GetSpawns") and from the building
// events; a building kept past its level is refused by every method.
namespace gd {

luabind::class_<CSpawnPoint> DescribeSpawnPoint();

}  // namespace gd
