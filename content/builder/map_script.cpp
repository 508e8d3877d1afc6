/*
 * Writes the level's Lua script as text: the level definition, the player limit, the placements,
 * the Korvath's roam stops and the tankers' crossing. MapScriptText appends to one stream from top
 * to bottom, and PlacementText makes the rows of the building and obstacle tables. Float values
 * taken from the layout go through LuaNumber, so Lua reads back the same 32-bit values, while
 * counts, ids and the fixed game settings are written directly.
 */
#include "content/builder/map_script.h"

#include "content/builder/hud_images.h"
#include "content/builder/lua_text.h"
#include "content/builder/menu_content.h"

#include <sstream>

namespace content {

namespace {

std::string Vec3Text(float x, float y, float z)
{
    return "Vec3(" + LuaNumber(x) + ", " + LuaNumber(y) + ", " + LuaNumber(z) + ")";
}

// One row of a placement table. Only buildings carry "activated" and "name"; obstacle rows leave
// both out. The name goes between the quotes unchanged, so it must hold no quote, backslash or
// line break.
std::string PlacementText(const SPlacement& placement, bool building)
{
    std::ostringstream text;
    text << "\t\t{ type = " << placement.type;
    if (building) {
        text << ", activated = " << (placement.activated ? "true" : "false") << ", name = \"" << placement.name << "\"";
    }
    // The row ends in a comma even when it is the last: Lua allows that, so the callers' loops
    // need no special case.
    text << ", x = " << LuaNumber(placement.position.x) << ", y = " << LuaNumber(placement.position.y)
         << ", z = " << LuaNumber(placement.position.z) << ", heading = " << LuaNumber(placement.heading) << " },\n";
    return text.str();
}

}  // namespace

std::string MapScriptText(const SLevelLayout& layout)
{
    std::ostringstream text;
    // The full level gives iNumTerrainCells = 257, the points per side and not the 256 gaps
    // between them, with fCellSize = 12 and a box corner at 256 * 12 = 3072 in x and z. The fog
    // channels pass through int because a std::uint8_t would be streamed as a character, not as
    // the digits 150.
    text << "-- The sample level, Skarnholm Valley. Written by the content builder from the level's layout,\n"
            "-- together with the level archive and waypoint tables these values must match.\n"
            "\n"
            "function SetLevelProperties()\n"
            "\tgLevelDef.strLevelName = \"Skarnholm Valley\"\n"
            "\tgLevelDef.bFriendlyFire = false\n"
            "\tgLevelDef.fGravity = -9.81\n"
            "\tgLevelDef.fFriction = 1.0\n"
            "\tgLevelDef.fBounciness = 0.1\n"
            "\tgLevelDef.fEffectCullDistance = 600\n"
            "\tgLevelDef.iReinforcementCostLV = 1\n"
            "\tgLevelDef.iReinforcementCostMV = 2\n"
            "\tgLevelDef.iReinforcementCostHV = 3\n"
            "\tgLevelDef.iReinforcementLimit = 30\n"
            "\tgLevelDef.iReinforcePoints = 20\n"
            "\tgLevelDef.fPreptimeLV = 3\n"
            "\tgLevelDef.fPreptimeMV = 5\n"
            "\tgLevelDef.fPreptimeHV = 8\n"
            "\tgLevelDef.fRepairRate = 20\n"
            "\tgLevelDef.fKorvathSelfRepair = 0.01\n"
         << "\tgLevelDef.iNumTerrainCells = " << layout.pointsPerSide << "\n"
         << "\tgLevelDef.fCellSize = " << LuaNumber(layout.cellSize) << "\n"
         << "\tgLevelDef.vHighWorldBBox = " << Vec3Text(layout.extent, layout.highestY + kBoxHeadroom, layout.extent)
         << "\n"
         << "\tgLevelDef.vLowWorldBBox = " << Vec3Text(0.0f, layout.lowestY, 0.0f) << "\n"
         << "\tgLevelDef.vFogColour = Vec3(" << int{kFogRed} << ", " << int{kFogGreen} << ", " << int{kFogBlue}
         << ")\n"
            "\tgLevelDef.fInvisibleWallSize = 50\n"
         << "\tgLevelDef.strMapPath = \"" << kMapPath << "\"\n"
         << "\tgLevelDef.strTerrainMapPath = \"" << kTerrainMapPath << "\"\n"
         << "\tgLevelDef.strSkyBoxPath = \"" << kSkyBoxPath << "\"\n"
         << "\tgLevelDef.strHUDMap = \"" << kRadarMapName << "\"\n"
         << "\tgLevelDef.strInGameMap = \"" << kInGameMapName << "\"\n"
         << "\tgLevelDef.strSelectionMap = \"" << kSelectionMapName << "\"\n"
         << "\tgLevelDef.strObjOnePath = \"" << kObjectiveImageName
         << "\"\n"
            "\tgLevelDef.strObjOne = \"Escort the tankers to the crossing\"\n"
            "\tgLevelDef.strObjTwo = \"Hold the depots against the Korvath\"\n"
         << "end\n"
            "\n"
            "function GetAllowedPlayers()\n"
         << "\treturn " << kAllowedPlayers << "\n"
         << "end\n"
            "\n"
            "-- What the level script creates. Positions are on the ground; headings are degrees about y.\n"
            "LevelPlacements = {\n"
         << "\tkorvath = { x = " << LuaNumber(layout.korvath.x) << ", y = " << LuaNumber(layout.korvath.y)
         << ", z = " << LuaNumber(layout.korvath.z) << " },\n"
         << "\tbuildings = {\n";
    // An empty list still leaves a valid, empty Lua table, since the braces are written outside
    // the loop.
    for (const SPlacement& building : layout.buildings) {
        text << PlacementText(building, true);
    }
    text << "\t},\n\tobstacles = {\n";
    for (const SPlacement& obstacle : layout.obstacles) {
        text << PlacementText(obstacle, false);
    }
    // The vehicle counts are literals, not taken from the layout: a change to kAllowedPlayers
    // leaves roadWarriors at 16, so the two have to be changed together.
    text << "\t},\n"
            // A road warrior for the host and one for each of the 15 players that may join.
            "\tvehicles = { roadWarriors = 16, objectiveVehicles = 2, drones = 4 },\n"
            "}\n"
            "\n"
            "-- Where the Korvath roams, in order: id 0 by depot A, id 1 by depot B, id 2 the last roam point.\n"
            "KorvathPathLocations = {\n";
    // The id is the stop's position in korvathPath, so reordering that vector changes which place
    // each id means.
    for (std::size_t id = 0; id < layout.korvathPath.size(); ++id) {
        const SPoint& stop = layout.korvathPath[id];
        text << "\t{ id = " << id << ", x = " << LuaNumber(stop.x) << ", y = " << LuaNumber(stop.y)
             << ", z = " << LuaNumber(stop.z) << " },\n";
    }
    // CrossingPosition has no field names, so a script reads it as [1], [2] and [3], unlike the
    // tables above with their x, y and z.
    text << "}\n"
            "\n"
            "-- Where the tankers drive to and are rescued: the fuel-truck waypoint and its place.\n"
         << "CrossingWaypoint = " << layout.crossingWaypoint << "\n"
         << "CrossingPosition = { " << LuaNumber(layout.crossing.x) << ", " << LuaNumber(layout.crossing.y) << ", "
         << LuaNumber(layout.crossing.z) << " }\n";
    return text.str();
}

}  // namespace content
