/*
 * Puts the game's C++ classes and one free function into a Lua state through luabind. Each
 * Describe function returns a finished class description, and a module call registers its whole
 * list at once. Registration takes two such statements, the second reached through
 * RegisterScriptRecords.
 */
#include "script/api/script_api.h"

#include "script/api/ai_script_api.h"
#include "script/api/config_script_api.h"
#include "script/api/definition_records_script_api.h"
#include "script/api/effect_records_script_api.h"
#include "script/api/objective_vehicle_script_api.h"
#include "script/api/presentation_script_api.h"
#include "script/api/spawn_point_script_api.h"
#include "script/api/trigger_script_api.h"
#include "script/api/world_script_api.h"
#include "script/script_classes.h"

#include <luabind/luabind.hpp>

namespace gd {
namespace {

// A script may call it to leave quietly; the game has nothing to do for it.
void QuietExit() {}

}  // namespace

void RegisterScriptClasses(lua_State* state)
{
    // No module name is given, so the classes and QuietExit become Lua globals.
    luabind::module(
        state)[DescribeScriptingHost(), DescribeConfig(), DescribeSpawnPoint(), luabind::def("QuietExit", &QuietExit),
               DescribeAIManager(), DescribeKorvathTeamAI(), DescribeAudio(), DescribeEffectManager(),
               DescribeModelManager(), DescribeWorld(), DescribeKorScriptedData(), DescribeLevelDefinition(),
               DescribeWorldDefinitions(), DescribeVec3(), DescribeVec2(), DescribeGibInfo()];
    // Without this call the classes listed in RegisterScriptRecords would be unknown to Lua, and
    // luabind can't hand a script an object of an unregistered class.
    RegisterScriptRecords(state);
}

void RegisterScriptRecords(lua_State* state)
{
    luabind::module(state)[DescribeRGBA(), DescribeRGBAFloat(), DescribeBillboardInfo(), DescribeSoundInfo(),
                           DescribeParticleInfo(), DescribeVehicleDefinition(), DescribeKorvathDefinition(),
                           DescribeWeaponDefinition(), DescribeSpawnDefinition(), DescribeObstacleDefinition(),
                           DescribeWeaponEffect(), DescribeObjectiveVehicle(), DescribeTriggerManager()];
}

}  // namespace gd
