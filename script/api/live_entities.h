#pragma once

#include "ai/korvath/ai_high_kor_entity.h"
#include "world/objective_vehicle.h"
#include "world/spawn_point.h"
#include "world/world_entity.h"

// Scripts may keep a spawn point, an objective vehicle or the Korvath team's planner past the level
// that made it, and a cleared level has freed it: every bound operation on or with one first finds it
// among the live ones (the world's lists, the AI manager's current planner).
// A reference that is not there, or nil where one is required, is a script error (thrown, so luabind
// raises it in Lua) before anything changes.
namespace gd {

// The spawn point itself; a script error for nil or a spawn point that is no longer in the level.
CSpawnPoint& LiveSpawnPoint(const CWorldEntity& world, const CSpawnPoint* building);
// As above, except that nil passes through as null.
CSpawnPoint* LiveSpawnPointOrNull(const CWorldEntity& world, const CSpawnPoint* building);
CObjectiveVehicle& LiveObjectiveVehicle(const CWorldEntity& world, const CObjectiveVehicle* tanker);

// The same checks against the game's single world, for operations that are not the world's own.
CSpawnPoint& LiveSpawnPoint(const CSpawnPoint* building);
CSpawnPoint* LiveSpawnPointOrNull(const CSpawnPoint* building);
CObjectiveVehicle& LiveObjectiveVehicle(const CObjectiveVehicle* tanker);

// The game's AI manager's current Korvath team planner; a script error for any other.
CAIHighKorEntity& LiveKorvathTeamAI(const CAIHighKorEntity* planner);

}  // namespace gd
