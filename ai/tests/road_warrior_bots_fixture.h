#pragma once
// Road-warrior bots on the Korvath team's small level: a road of ten waypoints 100 apart along +x, each
// with a radius of 20, the level's road-warrior planner started again after each change of the
// scripts' tuning, cars and buildings placed by hand, and the projects' completion events written to
// the script global "completed" as "+name;" for success and "-name;" for failure.

#include "ai/roadwarrior/ai_high_rw_entity.h"
#include "ai/roadwarrior/ai_mid_rw_entity.h"
#include "ai/tests/road_warrior_fixture.h"
#include "ai/waypoint_graph.h"
#include "presentation/cameras/camera_manager.h"

#include <memory>
#include <string>

namespace gd {

class RoadWarriorBots : public RoadWarriorTeam {
protected:
    static constexpr int kRoad = 10;
    static constexpr float kSpacing = 100.0f;
    static constexpr float kWaypointRadius = 20.0f;

    void SetUp() override
    {
        RoadWarriorTeam::SetUp();
        // Without vehicle definitions a respawn leaves the car out of play: no model is loaded.
        m_vehicleDefs = std::move(GetWorldDefinitions().vehicleDefs);
        GetWorldDefinitions().vehicleDefs.clear();
        m_road = std::make_unique<CWorldGraphLists>(kGraphRoadWarrior);
        for (int i = 0; i < kRoad; ++i) {
            m_road->AddWaypoint(float(i), kSpacing * float(i), 0.0f, 0.0f, kWaypointRadius);
        }
        for (int i = 0; i + 1 < kRoad; ++i) {
            m_road->AddEdge(i, 0, i, i + 1);
        }
        RunLua("completed = '' "
               "function OnRWCompleteProjectSuccess(name) completed = completed .. '+' .. name .. ';' end "
               "function OnRWCompleteProjectFail(name) completed = completed .. '-' .. name .. ';' end");
        Restart();
    }

    void TearDown() override
    {
        GetCameraManager()->Clear();
        GetWorld()->SetAvailableVehicles(kVehicleClassMedium, false);
        GetWorld()->SetAvailableVehicles(kVehicleClassHeavy, false);
        RoadWarriorTeam::TearDown();
        m_road.reset();
        GetWorldDefinitions().vehicleDefs = std::move(m_vehicleDefs);
    }

    // The level's AI started again, so the planners read the scripts' tuning anew, on the road.
    void Restart()
    {
        testing::internal::CaptureStderr();
        m_manager.InitLevelAI();
        testing::internal::GetCapturedStderr();
        Graph().BuildTable(kGraphRoadWarrior);
    }

    CWaypointGraph& Graph() { return *m_manager.GetGraph(kGraphRoadWarrior); }
    CAIHighRWEntity& Planner() { return *m_manager.GetHighRW(); }
    static Vec3 At(int waypoint) { return Vec3(kSpacing * float(waypoint), 0.0f, 0.0f); }
    static std::string Completed() { return EvaluateLua("", "completed"); }

    CRoadWarrior& Car(const Vec3& at, std::int32_t vehicleClass = kVehicleClassLight)
    {
        CRoadWarrior& car = MakeCar(at);
        car.vehicleType = vehicleClass;
        return car;
    }

    // A bot of the planner for a new car of the class at the point.
    CAIMidRWEntity& Bot(const Vec3& at, std::int32_t vehicleClass = kVehicleClassLight)
    {
        Planner().AddBot(&Car(at, vehicleClass));
        return *Planner().GetBots().back();
    }

    // A building in the world's list.
    CSpawnPoint& Building(std::int32_t type, const std::string& name, const Vec3& at, bool activated = true)
    {
        CSpawnPoint& building = MakeBuilding(type, name, at, activated);
        GetWorld()->spawnPoints.push_back(&building);
        return building;
    }

    // Planning steps of dt until the time has passed.
    void Run(float seconds, float dt = 0.5f)
    {
        for (float t = 0.0f; t < seconds; t += dt) {
            Planner().Update(dt);
        }
    }

    // A project of one identity per entry of the list, each of the class going to or following the target.
    void Project(const std::string& name, int priority, EProjectType type,
                 std::initializer_list<SRWIdentity> identities)
    {
        Planner().CreateProject(name, priority, type);
        for (const SRWIdentity& identity : identities) {
            Planner().AddProjectIdentity(identity.identity, identity.vehicleClass, identity.action,
                                         identity.actionTarget, identity.identityTarget);
        }
    }

    const SRWProject& Find(const std::string& name)
    {
        for (const SRWProject& project : Planner().GetProjects()) {
            if (project.name == name) {
                return project;
            }
        }
        ADD_FAILURE() << "no project " << name;
        return Planner().GetProjects().front();
    }

    static SRWIdentity GoTo(EActionTarget target, std::int32_t vehicleClass = kVehicleClassLight)
    {
        return {kProjectIdentityLeader, EVehicleClass(vehicleClass), kIdentityActionGoTo, target, kIdentityTargetNone};
    }
    static SRWIdentity Follow(EActionTarget target, std::int32_t vehicleClass = kVehicleClassLight)
    {
        return {kProjectIdentityEscort, EVehicleClass(vehicleClass), kIdentityActionFollow, target,
                kIdentityTargetNone};
    }

private:
    std::unique_ptr<CWorldGraphLists> m_road;
    std::vector<SVehicleDefinition> m_vehicleDefs;
};

}  // namespace gd
