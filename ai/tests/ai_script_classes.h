#pragma once

#include "script/api/ai_script_api.h"
#include "script/script_classes.h"

#include <luabind/luabind.hpp>

// The script classes the AI's tests register: the host, the vectors, the AI manager, the Korvath planner
// and its tuning record.
inline void RegisterAIClasses(lua_State* state)
{
    using namespace gd;
    luabind::module(state)[DescribeScriptingHost(), DescribeVec3(), DescribeVec2(), DescribeAIManager(),
                           DescribeKorvathTeamAI(), DescribeKorScriptedData()];
}
