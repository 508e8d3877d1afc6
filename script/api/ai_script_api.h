#pragma once

#include "ai/ai_manager_entity.h"
#include "ai/kor_scripted_data.h"
#include "ai/korvath/ai_high_kor_entity.h"

#include <luabind/luabind.hpp>

// The AI as scripts see it: the AI manager as "CAIManager" with its eight methods, the Korvath team
// planner "CAIHighKorEntity" that "GetKorvathTeamAI" returns (nil before a level's AI starts) with its
// path locations and resource sheets (a script error once the planner's level is cleared), and the
// Korvath tuning record "SKorScriptedData" with its fifteen read-write members.
namespace gd {

luabind::class_<CAIManagerEntity> DescribeAIManager();
luabind::class_<CAIHighKorEntity> DescribeKorvathTeamAI();
luabind::class_<SKorScriptedData> DescribeKorScriptedData();

}  // namespace gd
