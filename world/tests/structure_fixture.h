/*
 * Puts a scripted world round a test, with buildings, obstacles, Lua handlers and a clock the test
 * sets by hand. Setting up starts the script layer with its handlers, then the vehicle fixture,
 * and fills the process-wide definition tables after copying them. A test then makes buildings,
 * steps frames or sends messages, and reads back from Lua which events came and in what order.
 * Tearing down takes the fixture's cars out of the world before the world is cleared, then puts
 * the definitions and the clock back.
 */
#pragma once
// The vehicle fixture's level with buildings and obstacles: every spawn definition stands on one
// model with a damaged model beside it, both with collision boxes; the level's repair rate is 20.
// The scripts' building events are recorded as "event:name" in the Lua list `events`, and
// "OnRWNearBuilding" runs the world's capture check, as the level scripts do.

#include "script/tests/script_test_folder.h"
#include "world/spawn_point.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/trigger_manager.h"
#include "world/wall_clock.h"
#include "world/world_definitions.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace gd {

// Gives Lua the two calls the fixture's handlers need. The unary plus turns each lambda into a
// plain function pointer, whose signature luabind can read.
inline void RegisterStructureCalls(lua_State* state)
{
    RegisterScriptLayerClasses(state);
    luabind::module(
        state)[luabind::class_<CSpawnPoint>("CSpawnPoint")
                   .def(
                       "GetName", +[](const CSpawnPoint& building) { return building.GetName(); }),
               luabind::def(
                   "CheckSpawns", +[](CSpawnPoint* building) { GetWorld()->CheckSpawnsForVehicles(building); })];
}

class StructureTest : public VehicleTest {
protected:
    static constexpr float kActiveRadius = 30.0f;
    static constexpr float kDroneRadius = 80.0f;
    static constexpr float kHealth = 1000.0f;
    // Where the tests put their first building, on the fixture's flat ground.
    inline static const Vec3 kSite{100.0f, kGround, 100.0f};

    void SetUp() override
    {
        m_scripts.CopyGameScripts();
        GetScripting().SetRegistration(&RegisterStructureCalls);
        ASSERT_TRUE(GetScripting().Init());
        // Note looks up `events` at each call, so a test may replace the list. The near handler
        // records nothing itself, though its check can lead to a capture event.
        RunLua(R"(
            events = {}
            function Note(name, b) table.insert(events, name .. ":" .. b:GetName()) end
            function OnCaptureMediumVehicleBuilding(b) Note("captureMedium", b) end
            function OnCaptureHeavyVehicleBuilding(b) Note("captureHeavy", b) end
            function OnCaptureObjectiveBuilding(b) Note("captureObjective", b) end
            function OnLoseBuilding(b) Note("lose", b) end
            function OnDroneDiscoverBuilding(b) Note("drone", b) end
            function OnRWNearBuilding(b) CheckSpawns(b) end
        )");
        VehicleTest::SetUp();
        world = m_world;
        world->surfaceGrid = m_grid.release();
        world->levelDef.fRepairRate = 20.0f;
        SetWallClock(&Clock);
        s_now = 1'000'000;
        // The box sizes are half-extents: standing at the ground's height, the intact building's
        // top is 3 above it and the ruin's 1, so a ray cast down tells which mesh is in place.
        Write("building.dff", {SPart{-1, Vec3(), 3.0f}});
        Write("building_col.dff", {test_models::BoxPart(Vec3(3.0f, 3.0f, 3.0f))});
        Write("ruin.dff", {SPart{-1, Vec3(), 2.0f}});
        Write("ruin_col.dff", {test_models::BoxPart(Vec3(2.0f, 1.0f, 2.0f))});
        CWorldDefinitions& definitions = GetWorldDefinitions();
        m_savedSpawns = definitions.spawnDefs;
        m_savedObstacles = definitions.obstacleDefs;
        // All slots get the same models, health and radii, so a difference between building types
        // comes from the code and not from the data.
        for (int type = 0; type < CWorldDefinitions::kSpawnSlots; ++type) {
            SSpawnDefinition& definition = definitions.spawnDefs[static_cast<std::size_t>(type)];
            definition = SSpawnDefinition();
            definition.spawnType = type;
            definition.strModelPath = "building.dff";
            definition.strDamagePath = "ruin.dff";
            definition.iHealth = static_cast<std::int32_t>(kHealth);
            definition.fActiveRadius = kActiveRadius;
            definition.fDroneRadius = kDroneRadius;
        }
        // Armour 5 and health 50 differ from the 0 and 1 a made obstacle has, so a value copied
        // from here would show.
        SObstacleDefinition& rock = definitions.obstacleDefs[0];
        rock = SObstacleDefinition();
        rock.strName = "Rock";
        rock.strModelPath = "building.dff";
        rock.material = 2;
        rock.armourType = 5;
        rock.iHealth = 50;
    }

    void TearDown() override
    {
        // The fixture's cars are its own, not the world's.
        for (const auto& car : m_cars) {
            // The pointers leave the world's list before m_cars destroys the cars, so that
            // clearing the world does not meet a dead one.
            auto& list = world->roadWarriors;
            list.erase(std::remove(list.begin(), list.end(), car.get()), list.end());
        }
        world->localVehicle = nullptr;
        m_cars.clear();
        world->Clear();
        GetTriggerManager().Clear();
        GetWorldDefinitions().spawnDefs = m_savedSpawns;
        GetWorldDefinitions().obstacleDefs = m_savedObstacles;
        SetWallClock(nullptr);
        VehicleTest::TearDown();
    }

    static std::int64_t Clock() { return s_now; }
    static std::string Events() { return EvaluateLua("", "table.concat(events, ' ')"); }
    static void ClearEvents() { RunLua("events = {}"); }

    // The type must lie within the spawn table, since CreateSpawn returns null for others and the
    // reference needs a building.
    CSpawnPoint& Building(int type, bool activated, const Vec3& where, const std::string& name)
    {
        CSpawnPoint* building = world->CreateSpawn(type, activated, where, Vec3(), name);
        EXPECT_NE(building, nullptr);
        return *building;
    }

    static bool DeathCheck(CSpawnPoint& building) { return Send(building, kMsgDeathCheck, 0.0f); }

    inline static std::int64_t s_now = 0;
    CWorldEntity* world = nullptr;
    ScriptTestFolder m_scripts;

private:
    std::vector<SSpawnDefinition> m_savedSpawns;
    std::vector<SObstacleDefinition> m_savedObstacles;
};

}  // namespace gd
