#pragma once
// Fuel tankers on a small level, headless: a fuel-truck graph of 60 waypoints 50 apart along +x (so
// depot A's way out, waypoint 3, stands at x 150 and depot B's, waypoint 33, at x 1650), tankers and
// a Korvath tank made without models and placed by hand, the level script's destination answered by a
// test chunk that counts its calls, and random numbers seeded.

#include "ai/ai_manager_entity.h"
#include "ai/npc/ai_high_npc_entity.h"
#include "ai/npc/ai_mid_npc_entity.h"
#include "ai/tests/ai_script_classes.h"
#include "ai/tests/world_graph_lists.h"
#include "ai/waypoint_graph.h"
#include "platform/crt/random.h"
#include "script/tests/script_test_folder.h"
#include "world/definition_records.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gd {

class Tankers : public testing::Test {
protected:
    static constexpr int kWaypoints = 60;
    static constexpr float kSpacing = 50.0f;

    void SetUp() override
    {
        m_folder.CopyGameScripts();
        GetScripting().SetRegistration(&RegisterAIClasses);
        ASSERT_TRUE(GetScripting().Init());
        SetScriptDestination("10");
        crt::SeedRandom(11);
        m_tankerDef.fMaxSpeed = 35.0f;
        m_tankDef.fMaxSpeed = 10.0f;
        MakeGraph(kWaypoints);
    }

    void TearDown() override
    {
        m_planner.reset();
        CWorldEntity* world = GetWorld();
        world->korvathTank = nullptr;
        world->objectiveVehicles.clear();
        m_vehicles.clear();
        m_graph.Destroy();
        m_lists.reset();
        GetScripting().SetRegistration(nullptr);
    }

    // A chain of the given number of waypoints along +x, each joined to the next.
    void MakeGraph(int count)
    {
        m_lists = std::make_unique<CWorldGraphLists>(kGraphFuelTruck);
        for (int i = 0; i < count; ++i) {
            m_lists->AddWaypoint(float(i), kSpacing * float(i), 0.0f, 0.0f, 5.0f);
        }
        for (int i = 0; i + 1 < count; ++i) {
            m_lists->AddEdge(i, 0, i, i + 1);
        }
        m_graph.BuildTable(kGraphFuelTruck);
        m_planner = std::make_unique<CAIHighNPCEntity>(m_manager);
        m_planner->SetWaypointGraph(&m_graph);
    }

    // The script's next destination: a Lua expression, counted in DestinationCalls.
    static void SetScriptDestination(const std::string& expression)
    {
        RunLua("destinationCalls = destinationCalls or 0 function GetObjectiveVechileDestination() "
               "destinationCalls = destinationCalls + 1 return " +
               expression + " end");
    }

    static int DestinationCalls() { return std::stoi(EvaluateLua("", "destinationCalls")); }

    static bool SamePlace(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    static Vec3 WaypointAt(int i) { return Vec3(kSpacing * float(i), 0.0f, 0.0f); }

    // A tanker standing at the point facing +z, in the world's tanker list, not yet handed over.
    CObjectiveVehicle& MakeTanker(const Vec3& at)
    {
        auto* tanker = Made<CObjectiveVehicle>(static_cast<std::uint8_t>(m_vehicles.size()),
                                               static_cast<std::uint8_t>(GetWorld()->objectiveVehicles.size()));
        Stand(*tanker, m_tankerDef, at, kVehicleClassObjective);
        GetWorld()->objectiveVehicles.push_back(tanker);
        return *tanker;
    }

    CKorvathTank& MakeTank(const Vec3& at)
    {
        auto* tank = Made<CKorvathTank>(static_cast<std::uint8_t>(m_vehicles.size()));
        Stand(*tank, m_tankDef, at, kVehicleClassKorvath);
        GetWorld()->korvathTank = tank;
        return *tank;
    }

    // The tanker handed to the planner where it stands; without models nothing moves it, so the
    // tests place it.
    CAIMidNPCEntity& Add(CObjectiveVehicle& tanker)
    {
        m_planner->AddObjectiveVehicle(&tanker, tanker.position);
        CAIMidNPCEntity* ai = m_planner->FindVehicleAI(&tanker);
        EXPECT_NE(ai, nullptr);
        return *ai;
    }

    CAIManagerEntity m_manager;
    std::unique_ptr<CAIHighNPCEntity> m_planner;
    CWaypointGraph m_graph;
    SVehicleDefinition m_tankerDef;
    SVehicleDefinition m_tankDef;

private:
    // Made while the tables hold no definitions, so nothing loads a model.
    template <class TVehicle, class... Args> TVehicle* Made(Args... args)
    {
        CWorldDefinitions& definitions = GetWorldDefinitions();
        const std::vector<SVehicleDefinition> vehicles = std::move(definitions.vehicleDefs);
        definitions.vehicleDefs.clear();
        auto vehicle = std::make_unique<TVehicle>(args...);
        definitions.vehicleDefs = vehicles;
        TVehicle* made = vehicle.get();
        m_vehicles.push_back(std::move(vehicle));
        return made;
    }

    static void Stand(CVehicle& vehicle, const SVehicleDefinition& definition, const Vec3& at, int type)
    {
        vehicle.vehicleType = type;
        vehicle.definition = &definition;
        vehicle.alive = true;
        vehicle.position = at;
    }

    ScriptTestFolder m_folder;
    std::unique_ptr<CWorldGraphLists> m_lists;
    std::vector<std::unique_ptr<CVehicle>> m_vehicles;
};

}  // namespace gd
