/*
 * Checks that Lua calls on the world and its level definition reach the C++ objects with the
 * expected conversions. The fixture builds on the vehicle tests' world, swaps two vehicle classes
 * for the light car and starts the Lua host with the game's scripts. It then passes the world and
 * its level by address, so a test acts from Lua and reads the result from m_world. Teardown
 * empties the world, puts the two classes back and lets the base fixture finish.
 */
#include "base/config_calls.h"
#include "script/api/script_api.h"
#include "script/config_script_calls.h"
#include "script/script_call.h"
#include "script/scripting.h"
#include "script/tests/script_test_folder.h"
#include "world/tests/vehicle_test_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace gd {
namespace {

// The vehicle fixture's level, objective vehicles and drones on the light car, cleared after each
// test as the game clears a level; the game's scripts in a run folder of their own, with the world
// and its level handed to them.
class WorldScriptApi : public VehicleTest {
protected:
    void SetUp() override
    {
        // The base SetUp may leave another working directory, so the one in force here is restored
        // before scripts are copied and run.
        const std::filesystem::path runFolder = std::filesystem::current_path();
        VehicleTest::SetUp();
        std::filesystem::current_path(runFolder);
        m_world->surfaceGrid = m_grid.release();  // the world's own, as a created level's
        // The order matters: TearDown takes index 0 as the objective class and index 1 as the
        // drone class.
        for (const int vehicleClass : {kVehicleClassObjective, kVehicleClassDrone}) {
            m_savedClasses.push_back(GetWorldDefinitions().vehicleDefs[vehicleClass]);
            GetWorldDefinitions().vehicleDefs[vehicleClass] = LightCar();
        }
        m_folder.CopyGameScripts();
        FillConfigScriptCalls(m_calls);
        SetConfigCalls(&m_calls);
        GetScripting().SetRegistration(&RegisterScriptClasses);
        ASSERT_TRUE(GetScripting().Init());
        CallScriptFunction("SetWorld", m_world);
        // Points at the levelDef inside the world, so assignments from a script land in the world
        // itself.
        CallScriptFunction("SetLevelDef", &m_world->levelDef);
    }
    void TearDown() override
    {
        // m_calls is a member, so the pointer to it must not outlast the fixture.
        SetConfigCalls(nullptr);
        m_world->Clear();
        GetWorldDefinitions().vehicleDefs[kVehicleClassObjective] = m_savedClasses[0];
        GetWorldDefinitions().vehicleDefs[kVehicleClassDrone] = m_savedClasses[1];
        VehicleTest::TearDown();
    }

    std::vector<SVehicleDefinition> m_savedClasses;
    ScriptTestFolder m_folder;
    SConfigCalls m_calls = DefaultConfigCalls();
};

// Three counts go in as 40, 260 and 40, and the vectors' sizes show what was made of them.
TEST_F(WorldScriptApi, VehicleCountsAreCappedAndKeepTheirLowEightBits)
{
    // Creation methods want exactly one real number: the string '2' is refused, and the call with
    // a dot fails because it passes no world object.
    const LuaCase cases[] = {
        {"made = gWorld:CreateRoadWarriors(40)", "made", "true"},
        {"gWorld:CreateDrones(260)", "nil", "nil"},
        {"gWorld:CreateObjectiveVehicles(40)", "nil", "nil"},
        {"gWorld:CreateDrones()", "nil", "error: No matching overload found"},
        {"gWorld:CreateDrones('2')", "nil", "error: No matching overload found"},
        {"gWorld:CreateDrones(1, 2)", "nil", "error: No matching overload found"},
        {"gWorld.CreateDrones(2)", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(cases);
    // 40 fits in eight bits, so 16 here and 20 for the objective vehicles are the caps at work.
    EXPECT_EQ(m_world->roadWarriors.size(), 16u);
    // 260 is 256 + 4, and the low eight bits leave 4.
    EXPECT_EQ(m_world->drones.size(), 4u);
    EXPECT_EQ(m_world->objectiveVehicles.size(), 20u);
}

TEST_F(WorldScriptApi, EachGraphsWaypointsAndEdgesGoToThatGraph)
{
    struct GraphCase {
        const char* suffix;
        int graph;
    };
    // The suffix completes the Lua method names, and the graph number selects the C++ list that
    // must receive the data.
    const GraphCase graphs[] = {
        {"RoadWarrior", kGraphRoadWarrior}, {"Korvath", kGraphKorvath},     {"KorvathA", kGraphKorvathA},
        {"KorvathB", kGraphKorvathB},       {"KorvathAB", kGraphKorvathAB}, {"Drone", kGraphDrone},
        {"FuelTruck", kGraphFuelTruck},
    };
    int id = 1;
    for (const GraphCase& g : graphs) {
        SCOPED_TRACE(g.suffix);
        // Ids differ between graphs: the first uses 1 and 10, the second 2 and 20, so mixed-up
        // lists show in the ids as well as in the sizes.
        const std::string number = std::to_string(id++);
        RunLua(std::string("gWorld:AddWaypoint") + g.suffix + "(" + number + ", 1.5, 2, 3, 4)");
        RunLua(std::string("gWorld:AddWaypoint") + g.suffix + "(" + number + "0, 5, 6, 7, 8)");
        // The arguments are edge id, type, from and to. Both waypoints exist by now, and the edge
        // runs from the second to the first, for example from 10 to 1.
        RunLua(std::string("gWorld:AddEdge") + g.suffix + "(" + number + ", 1.9, " + number + "0, " + number + ")");
        const std::vector<SWaypoint>& waypoints = m_world->GetWaypoints(g.graph);
        ASSERT_EQ(waypoints.size(), 2u);
        EXPECT_EQ(waypoints[0].id, std::stof(number));
        EXPECT_EQ(waypoints[0].x, 1.5f);
        EXPECT_EQ(waypoints[1].w, 8.0f);
        const std::vector<SWaypointEdge>& edges = m_world->GetEdges(g.graph);
        ASSERT_EQ(edges.size(), 1u);
        EXPECT_EQ(edges[0].id, std::stoi(number));
        EXPECT_EQ(edges[0].type, 1) << "an int argument is truncated toward zero";
        // The edge's ends carry the waypoints' coordinates: x is 5 for the second and 1.5 for the
        // first, so swapped ends would fail.
        EXPECT_EQ(edges[0].from.x, 5.0f);
        EXPECT_EQ(edges[0].to.x, 1.5f);
    }
    const LuaCase wrong[] = {
        {"gWorld:AddWaypointDrone(1, 2, 3, 4)", "nil", "error: No matching overload found"},
        {"gWorld:AddEdgeDrone(1, 2, 3, '4')", "nil", "error: No matching overload found"},
    };
    ExpectLuaCases(wrong);
    // Still two, so the refused call stored nothing, and the fuel truck points added after the
    // drone ones went elsewhere.
    EXPECT_EQ(m_world->GetWaypoints(kGraphDrone).size(), 2u);
}

TEST_F(WorldScriptApi, TheWaypointScriptsReachTheWorldAsWorld)
{
    // The global world must lead to the same object as gWorld. After the id 3 come x, y, z and w,
    // so z is 30.
    RunLua("world:AddWaypointFuelTruck(3, 10, 20, 30, 5)");
    ASSERT_EQ(m_world->GetWaypoints(kGraphFuelTruck).size(), 1u);
    EXPECT_EQ(m_world->GetWaypoints(kGraphFuelTruck)[0].z, 30.0f);
}

TEST_F(WorldScriptApi, VehicleAvailabilityIsReadByClassNumber)
{
    m_world->availableVehicles = {true, false, true};
    // The class number is converted as an int: 1.7 reads entry 1 and the string '2' reads entry 2,
    // while 3, for which no value was set, gives false.
    const LuaCase cases[] = {
        {"", "gWorld:GetAvailableVehicles(0)", "true"},
        {"", "gWorld:GetAvailableVehicles(1.7)", "false"},
        {"", "gWorld:GetAvailableVehicles('2')", "true"},
        {"", "gWorld:GetAvailableVehicles(3)", "false"},
    };
    ExpectLuaCases(cases);
}

TEST_F(WorldScriptApi, LevelPropertiesReadAndWriteTheWorldsLevelDefinition)
{
    // The cases share one level definition, so their order counts: the fog colour must still read
    // 0 after a copy was changed, before the next case assigns a Vec3.
    const LuaCase cases[] = {
        {"gLevelDef.bFriendlyFire = 0", "gLevelDef.bFriendlyFire", "true"},
        {"gLevelDef.strLevelName = 'Valley'", "gLevelDef.strLevelName", "Valley"},
        {"gLevelDef.fEffectCullDistance = '300.5'", "gLevelDef.fEffectCullDistance", "300.5"},
        {"gLevelDef.iReinforcePoints = -2.5", "gLevelDef.iReinforcePoints", "-2"},
        {"gLevelDef.strMaterialMapPath = 12", "gLevelDef.strMaterialMapPath", "12"},
        {"local fog = gLevelDef.vFogColour; fog.x = 200", "gLevelDef.vFogColour.x", "0"},
        {"gLevelDef.vFogColour = Vec3(1, 2, 3)", "gLevelDef.vFogColour.z", "3"},
        {"gLevelDef.vHighWorldBBox = Vec3(640, 200, 640)", "gLevelDef.vHighWorldBBox.y", "200"},
    };
    ExpectLuaCases(cases);
    // Reads the same values from C++, which shows that the script wrote to the world's level and
    // not to a copy.
    const SLevelDefinition& level = m_world->levelDef;
    EXPECT_TRUE(level.bFriendlyFire);
    EXPECT_EQ(level.strLevelName, "Valley");
    EXPECT_EQ(level.fEffectCullDistance, 300.5f);
    EXPECT_EQ(level.iReinforcePoints, -2);
    EXPECT_EQ(level.vFogColour.y, 2.0f);
    EXPECT_EQ(level.vHighWorldBBox.x, 640.0f);
}

}  // namespace
}  // namespace gd
