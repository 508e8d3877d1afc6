/*
 * Checks which names the Lua state holds once the host has been initialised with the game's API.
 * Lookups of globals show that the script names exist and that some of the program's own class
 * names do not. A second test calls a registered function with and without an argument. Both rest
 * on the shared host fixture, whose SetUp has finished Init before a test body starts.
 */
#include "script/api/tests/game_api_host.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

using ScriptApi = GameApiHost;

// Lua reads an undefined global as nil, so no separate existence check is needed. The pop leaves
// the stack as it was.
bool IsGlobalNil(lua_State* state, const char* name)
{
    lua_getglobal(state, name);
    const bool nil = lua_isnil(state, -1);
    lua_pop(state, 1);
    return nil;
}

TEST_F(ScriptApi, InitRegistersTheGameApiUnderItsScriptNamesBesideTheGameScripts)
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    // Any value but nil passes here, whether it is a class or a function.
    for (const char* name : {"CScripting",
                             "CConfig",
                             "CSpawnPoint",
                             "QuietExit",
                             "CAIManager",
                             "CAIHighKorEntity",
                             "CAudio",
                             "fxMan",
                             "CModelManager",
                             "CWorld",
                             "SKorScriptedData",
                             "SLevelDefinition",
                             "CWorldDefinitions",
                             "Vec3",
                             "Vec2",
                             "GibInfo",
                             "RGBA",
                             "RGBAFloat",
                             "BillboardInfo",
                             "SoundInfo",
                             "ParticleInfo",
                             "SVehicleDefinition",
                             "SKorvathDefinition",
                             "SWeaponDefinition",
                             "SSpawnDefinition",
                             "SObstacleDefinition",
                             "SWeaponEffect",
                             "CObjectiveVehicle",
                             "CTrigger",
                             "GetElement",
                             "SaveConfig",
                             "SetAudio",
                             "LoadEffects"}) {
        EXPECT_FALSE(IsGlobalNil(state, name)) << name;
    }
    // Names from the C++ side must stay out of the state: CEffectManager is absent, for instance,
    // while fxMan is present.
    for (const char* programName :
         {"CAudioSystem", "CEffectManager", "CTriggerManager", "CWorldEntity", "CConfigSystem", "CAIManagerEntity"}) {
        EXPECT_TRUE(IsGlobalNil(state, programName)) << programName;
    }
    // An empty stack shows that neither Init nor the lookups above left a value behind.
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(ScriptApi, QuietExitTakesNothingAndGivesNothing)
{
    // A case holds a statement to run, an expression to evaluate and the text expected; an empty
    // statement runs nothing first.
    const LuaCase cases[] = {
        {"", "select('#', QuietExit())", "0"},
        {"QuietExit(1)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
}

}  // namespace
