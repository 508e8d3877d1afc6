#include "script/api/tests/game_api_host.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

using ScriptApi = GameApiHost;

TEST_F(ScriptApi, InitRegistersTheGameApiBesideTheGameScripts)
{
    lua_State* state = gd::GetScripting().m_pLuaState;
    for (const char* name : {"CScripting",
                             "CConfig",
                             "QuietExit",
                             "CAudioSystem",
                             "CModelManager",
                             "CEffectManager",
                             "CTriggerManager",
                             "CAIManager",
                             "SKorScriptedData",
                             "CAIHighKorEntity",
                             "CWorldDefinitions",
                             "CWorldEntity",
                             "SLevelDefinition",
                             "Vec3",
                             "Vec2",
                             "RGBA",
                             "RGBAFloat",
                             "GetElement",
                             "SaveConfig",
                             "SetAudio",
                             "LoadEffects"}) {
        lua_getglobal(state, name);
        EXPECT_FALSE(lua_isnil(state, -1)) << name;
        lua_pop(state, 1);
    }
    EXPECT_EQ(lua_gettop(state), 0);
}

}  // namespace
