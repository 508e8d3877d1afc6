#pragma once

#include "world/level_definition.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <luabind/luabind.hpp>

// The level world as the level scripts see it: "CWorld" with its level-building and mission
// operations (the buildings it lists are a table of "CSpawnPoint" references in list order),
// "SLevelDefinition" with every level property read-write, and "CWorldDefinitions", whose New
// methods hand out the one scratch record of each kind and whose Set methods copy a record in.
namespace gd {

luabind::class_<CWorldEntity> DescribeWorld();
luabind::class_<SLevelDefinition> DescribeLevelDefinition();
luabind::class_<CWorldDefinitions> DescribeWorldDefinitions();

}  // namespace gd
