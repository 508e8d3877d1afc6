#pragma once

#include "world/definition_records.h"

#include <luabind/luabind.hpp>

// The definition records as the setup scripts see them, each under its own name with every field a
// read-write property of the same name; the giant tank's record adds "AddWeapon", the only way to its
// weapon mounts. Scripts get the records from the definitions container; none has a constructor.
namespace gd {

luabind::class_<SVehicleDefinition> DescribeVehicleDefinition();
luabind::class_<SKorvathDefinition> DescribeKorvathDefinition();
luabind::class_<SWeaponDefinition> DescribeWeaponDefinition();
luabind::class_<SSpawnDefinition> DescribeSpawnDefinition();
luabind::class_<SObstacleDefinition> DescribeObstacleDefinition();
luabind::class_<SWeaponEffect> DescribeWeaponEffect();

}  // namespace gd
