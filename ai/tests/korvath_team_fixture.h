/*
 * Builds a whole Korvath level around a test and steps its planner without a game loop. SetUp
 * writes the waypoint tables to a script folder before the manager loads the level AI, then
 * overrides tuning and random state. The fixture owns the vehicles it makes and puts plain
 * pointers to them in the world; a test then hands them to the planner and advances it with Plan
 * or RefreshAll. TearDown empties the manager and the world's lists before the objects they point
 * at are freed.
 */
#pragma once
// The Korvath team on a small level, headless: a straight road of six waypoints 100 apart along +x
// (the depot graphs list the same road backwards, so an index means another place on them), a drone
// ring of four waypoints without a junction, and the team's vehicles made without models: a tank, its
// weapons, drones with or without a gun, road warriors and buildings, each placed by hand. Lines of sight
// are answered by an oracle that hides the points a test names; random numbers are seeded.

#include "ai/ai_manager_entity.h"
#include "ai/kor_scripted_data.h"
#include "ai/korvath/ai_high_kor_entity.h"
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/line_of_sight.h"
#include "ai/tests/ai_script_classes.h"
#include "ai/tests/world_graph_lists.h"
#include "platform/crt/random.h"
#include "script/tests/script_test_folder.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/korvath_tank.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/weapon.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gd {

class KorvathTeam : public testing::Test {
protected:
    static constexpr int kRoadWaypoints = 6;
    static constexpr float kRoadSpacing = 100.0f;
    static constexpr float kRingSide = 200.0f;
    static constexpr float kTankSight = 400.0f;
    static constexpr float kDroneSight = 300.0f;
    static constexpr float kStep = 0.25f;  // a planning step that also runs the units' own AI

    void SetUp() override
    {
        m_folder.CopyGameScripts();
        GetScripting().SetRegistration(&RegisterAIClasses);
        ASSERT_TRUE(GetScripting().Init());
        // Must name the same kor_level folder as the path below, where the tables go.
        GetWorld()->levelDef.strMapPath = "/kor_level/";
        const std::filesystem::path scripts = m_folder.Root() / "data/levels/kor_level/scripts";
        std::filesystem::create_directories(scripts);
        // The tables have to be on disk before InitLevelAI. The slash is added because WriteTables
        // joins folder and file name directly.
        WriteTables(scripts.string() + "/");
        m_manager.InitLevelAI();
        SKorScriptedData& data = *m_manager.GetKorScriptedData();
        // Without variation a weapon keeps its target for exactly 1 s; a test that needs a spread
        // sets it itself.
        data.m_fWeaponShootVariation = 0.0f;
        data.m_fWeaponShootTime = 1.0f;
        crt::SeedRandom(7);
        // Static state that would otherwise carry over from the test before, like the hidden
        // points below.
        CAILowKorDrive::ResetStartOffset();
        Hidden().clear();
        SetLineOfSightOracle(&Oracle);
        m_tankDef.fMaxSpeed = 10.0f;
        m_tankDef.fSightRadius = kTankSight;
        m_droneDef.fMaxSpeed = 40.0f;
        m_droneDef.fSightRadius = kDroneSight;
        m_carDef.fMaxSpeed = 50.0f;
        m_carDef.fSightRadius = 100.0f;
    }

    void TearDown() override
    {
        // Comes first, while the vehicles the planner was given are still alive.
        m_manager.Clear();
        CWorldEntity* world = GetWorld();
        // The world holds plain pointers, so they go before m_vehicles frees what they point at.
        world->korvathTank = nullptr;
        world->drones.clear();
        world->roadWarriors.clear();
        world->objectiveVehicles.clear();
        m_vehicles.clear();
        m_buildings.clear();
        m_lists.clear();
        SetLineOfSightOracle(nullptr);
        world->levelDef.strMapPath.clear();
        GetScripting().SetRegistration(nullptr);
    }

    CAIHighKorEntity& Planner() { return *m_manager.GetHighKor(); }
    SKorScriptedData& Data() { return *m_manager.GetKorScriptedData(); }

    // The tank, standing at the point facing +z, in the world and handed to the planner with its weapons.
    CKorvathTank& MakeTank(const Vec3& at)
    {
        // The count covers vehicles of every kind, and Made narrows it to std::uint8_t, so numbers
        // stay unique up to 256 vehicles.
        auto* tank = Made<CKorvathTank>(m_vehicles.size());
        tank->vehicleType = kVehicleClassKorvath;
        Stand(*tank, m_tankDef, at);
        // The tank is only entered in the world here; the test passes it and its weapons to the
        // planner with AddTank and AddWeapons.
        GetWorld()->korvathTank = tank;
        return *tank;
    }

    CWeapon& AddTankWeapon(CKorvathTank& tank, int type, int threat, int range, float minRange = 0.0f)
    {
        CWeapon& weapon = MakeWeapon(tank, type, threat, range, minRange);
        tank.weapons.push_back(&weapon);
        return weapon;
    }

    CDrone& MakeDrone(const Vec3& at, bool armed = true, int threat = 1, int range = 100)
    {
        // Two numbers, the place among all vehicles and the place among the drones, both read
        // before the drone is added, so the first drone gets 0 as its second.
        auto* drone = Made<CDrone>(m_vehicles.size(), static_cast<std::uint8_t>(GetWorld()->drones.size()));
        drone->vehicleType = kVehicleClassDrone;
        Stand(*drone, m_droneDef, at);
        if (armed) {
            drone->weapon = &MakeWeapon(*drone, 1, threat, range, 0.0f);
        }
        GetWorld()->drones.push_back(drone);
        return *drone;
    }

    CRoadWarrior& MakeCar(const Vec3& at)
    {
        auto* car = Made<CRoadWarrior>(m_vehicles.size(), static_cast<std::uint8_t>(GetWorld()->roadWarriors.size()));
        car->vehicleType = kVehicleClassLight;
        Stand(*car, m_carDef, at);
        GetWorld()->roadWarriors.push_back(car);
        return *car;
    }

    // A tanker standing at the point, in the world's tanker list.
    CObjectiveVehicle& MakeTanker(const Vec3& at)
    {
        auto* tanker = Made<CObjectiveVehicle>(m_vehicles.size(), GetWorld()->objectiveVehicles.size());
        tanker->vehicleType = kVehicleClassObjective;
        Stand(*tanker, m_carDef, at);
        GetWorld()->objectiveVehicles.push_back(tanker);
        return *tanker;
    }

    // A building of a definition without models.
    CSpawnPoint& MakeBuilding(std::int32_t type, const std::string& name, const Vec3& at, bool activated = true)
    {
        // Held by pointer, so a reference returned earlier stays valid when the vector grows.
        m_buildings.push_back(std::make_unique<CSpawnPoint>(0, type, at, ox::Quaternion{0, 0, 0, 1}, name));
        m_buildings.back()->activated = activated;
        return *m_buildings.back();
    }

    // Every planning step of dt until the time has passed.
    void Plan(float seconds, float dt = kStep)
    {
        // A part step counts as a whole one: with steps of 0.25 s, 2 s takes 8 updates and 0.3 s
        // takes 2.
        for (float t = 0.0f; t < seconds; t += dt) {
            Planner().Update(dt);
        }
    }

    // A whole visibility round: every unit refreshed, then the re-plan.
    void RefreshAll()
    {
        // One update more than there are units, so three for two units and one for none. Each
        // passes 0 s, so a weapon's shoot time does not run on.
        for (std::size_t i = 0; i <= Planner().GetUnits().size(); ++i) {
            Planner().Update(0.0f);
        }
    }

    // Exact, with no tolerance: for points that must be the same value, not merely close.
    static bool SamePlace(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // Lines of sight to within 10 units of these points are blocked.
    static std::vector<Vec3>& Hidden()
    {
        // The static Oracle has no fixture to look in, so the list is static too and outlives a
        // test; SetUp clears it.
        static std::vector<Vec3> hidden;
        return hidden;
    }

    CAIManagerEntity m_manager;
    // Vehicles point at these definitions, so a change reaches the ones already made; the sight
    // radius is the exception, as Stand copies it.
    SVehicleDefinition m_tankDef;
    SVehicleDefinition m_droneDef;
    SVehicleDefinition m_carDef;

private:
    static bool Oracle(const Vec3& /*from*/, const Vec3& to, int /*flags*/)
    {
        for (const Vec3& point : Hidden()) {
            // 100 is the square of the 10 units, and a point exactly 10 away is still seen. Only
            // the far end is tested, so a hidden point is hidden from every viewer.
            if (point.DistanceSquared(to) < 100.0f) {
                return false;
            }
        }
        return true;
    }

    // Made while the tables hold no definitions, so nothing loads a model; given its tuning by hand.
    template <class TVehicle, class... Args> TVehicle* Made(Args... args)
    {
        CWorldDefinitions& definitions = GetWorldDefinitions();
        const std::vector<SVehicleDefinition> vehicles = std::move(definitions.vehicleDefs);
        const std::vector<SWeaponDefinition> weapons = std::move(definitions.weaponDefs);
        // A moved-from vector has unspecified contents, so it is cleared to be sure that the
        // constructor finds it empty.
        definitions.vehicleDefs.clear();
        definitions.weaponDefs.clear();
        auto vehicle = std::make_unique<TVehicle>(static_cast<std::uint8_t>(args)...);
        // Put back as copies, whose elements may sit at new addresses; nothing may keep a pointer
        // into the tables across this call.
        definitions.vehicleDefs = vehicles;
        definitions.weaponDefs = weapons;
        // Taken before the move, which leaves the unique_ptr null.
        TVehicle* made = vehicle.get();
        m_vehicles.push_back(std::move(vehicle));
        return made;
    }

    static void Stand(CVehicle& vehicle, const SVehicleDefinition& definition, const Vec3& at)
    {
        vehicle.definition = &definition;
        vehicle.sightRadius = definition.fSightRadius;
        vehicle.alive = true;
        vehicle.position = at;
    }

    CWeapon& MakeWeapon(CVehicle& owner, int type, int threat, int range, float minRange)
    {
        m_weaponDefs.emplace_back();
        SWeaponDefinition& definition = m_weaponDefs.back();
        definition.iThreat = threat;
        definition.iMaxRange = range;
        definition.fMinRange = minRange;
        CWorldDefinitions& definitions = GetWorldDefinitions();
        const std::vector<SWeaponDefinition> weapons = std::move(definitions.weaponDefs);
        definitions.weaponDefs.clear();
        // Built while the weapon table is empty, like the vehicles in Made, and given its tuning
        // afterwards.
        auto* weapon = new CWeapon(&owner, -1, 0, 0, Vec3(), Vec3(), -180.0f, 180.0f, -90.0f, 90.0f);
        definitions.weaponDefs = weapons;
        weapon->weaponType = type;
        weapon->definition = &definition;
        weapon->maxRange = range;
        weapon->alive = true;
        // Taken from the owner once; a test that moves the owner by hand does not move these.
        weapon->position = owner.position;
        weapon->muzzlePoint = owner.position;
        return *weapon;
    }

    void WriteTables(const std::string& folder)
    {
        // Indexed by graph kind, so the order must follow the graph constants.
        const char* files[kWaypointGraphCount] = {
            "RoadWarriorWaypoints.lut",     "KorvathWaypoints.lut",        "DroneWaypoints.lut",
            "FuelTruckWaypoints.lut",       "KorvathWaypoints_DepotA.lut", "KorvathWaypoints_DepotB.lut",
            "KorvathWaypoints_DepotAB.lut",
        };
        for (int kind = 0; kind < kWaypointGraphCount; ++kind) {
            m_lists.push_back(std::make_unique<CWorldGraphLists>(kind));
            CWorldGraphLists& lists = *m_lists.back();
            if (kind == kGraphDrone) {
                const float corners[4][2] = {{0, 0}, {kRingSide, 0}, {kRingSide, kRingSide}, {0, kRingSide}};
                for (int i = 0; i < 4; ++i) {
                    lists.AddWaypoint(float(i), corners[i][0], 0.0f, corners[i][1], 5.0f);
                }
                for (int i = 0; i < 4; ++i) {
                    // The remainder closes the ring: the last edge runs from waypoint 3 to 0.
                    lists.AddEdge(i, 0, i, (i + 1) % 4);
                }
            } else if (kind == kGraphRoadWarrior || kind == kGraphFuelTruck) {
                // One waypoint at the origin and no edges, just so that these kinds have a table
                // too.
                lists.AddWaypoint(0.0f, 0.0f, 0.0f, 0.0f, 5.0f);
            } else {
                const bool backwards = kind != kGraphKorvath;
                for (int i = 0; i < kRoadWaypoints; ++i) {
                    // Backwards, index 0 is place 5 at x = 500 and index 2 is place 3 at x = 300;
                    // on the base graph index 2 is x = 200.
                    const int place = backwards ? kRoadWaypoints - 1 - i : i;
                    lists.AddWaypoint(float(i), kRoadSpacing * float(place), 0.0f, 0.0f, 5.0f);
                }
                // Stops one short, so six waypoints get five edges and the road stays open at both
                // ends.
                for (int i = 0; i + 1 < kRoadWaypoints; ++i) {
                    lists.AddEdge(i, 0, i, i + 1);
                }
            }
            ASSERT_TRUE(lists.WriteToolTable(folder + files[kind]));
        }
    }

    ScriptTestFolder m_folder;
    std::vector<std::unique_ptr<CWorldGraphLists>> m_lists;
    std::vector<std::unique_ptr<CVehicle>> m_vehicles;
    std::vector<std::unique_ptr<CSpawnPoint>> m_buildings;
    // A deque, since each weapon points at its definition and adding at the end of a deque moves
    // no element.
    std::deque<SWeaponDefinition> m_weaponDefs;
};

}  // namespace gd
