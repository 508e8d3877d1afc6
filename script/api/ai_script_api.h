#pragma once

#include <luabind/scope.hpp>

// The AI as scripts see it: the AI manager as "CAIManager" with its eight methods, the Korvath tuning
// record "SKorScriptedData" with its fifteen read-write members, and the Korvath team planner
// "CAIHighKorEntity" that "GetKorvathTeamAI" returns (nil before a level's AI starts).
namespace gd {

luabind::scope DescribeAIClasses();

}  // namespace gd
