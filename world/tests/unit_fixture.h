#pragma once
// The wheeled units on the weapon fixture's armed light car: medium and heavy cars, tankers and
// drones of the same model and tuning in their own classes, the reinforcement costs 3, 5 and 8 by
// class, a script host whose event functions record their calls, recorders in place of the AI and
// the game, and the world's own answers to the camera views. Probe cars settled around a point measure the push of a
// blast there.

#include "presentation/cameras/camera_manager.h"
#include "script/tests/script_test_folder.h"
#include "world/drone.h"
#include "world/objective_vehicle.h"
#include "world/tests/weapon_fixture.h"
#include "world/world_ai.h"
#include "world/world_cameras.h"
#include "world/world_game.h"

#include <ode/ode.h>

#include <memory>
#include <string>
#include <vector>

namespace gd {

inline bool SamePoint(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class CRecordingAI : public CWorldAI {
public:
    void SendHelpToVehicle(CVehicle* vehicle) override { Log("help", *vehicle); }
    void RemoveDeadVehicle(CRoadWarrior* vehicle) override { Log("dead", *vehicle); }
    void RemoveObjectiveVehicle(CObjectiveVehicle* vehicle) override { Log("tanker gone", *vehicle); }

    std::vector<std::string> calls;

private:
    void Log(const char* what, const CVehicle& v) { calls.push_back(std::string(what) + ":" + std::to_string(v.slot)); }
};

class CSpawnKeyRecorder : public CWorldGame {
public:
    void WaitForSpawnKey() override { ++waits; }
    int waits = 0;
};

class UnitTest : public WeaponTest {
protected:
    static constexpr int kLight = kVehicleClassLight;
    static constexpr int kMedium = kVehicleClassMedium;
    static constexpr int kHeavy = kVehicleClassHeavy;
    static constexpr int kTanker = kVehicleClassObjective;
    static constexpr int kDroneClass = kVehicleClassDrone;

    void SetUp() override
    {
        m_scripts.CopyGameScripts();
        ASSERT_TRUE(InitScriptLayerHost());
        RunLua("events = {} "
               "function OnRoadWarriorDestroyed(cost) table.insert(events, 'destroyed ' .. cost) end "
               "function OnLoseObjectiveVehicle(...) table.insert(events, 'lost ' .. select('#', ...)) end");
        WeaponTest::SetUp();
        std::vector<SVehicleDefinition>& definitions = GetWorldDefinitions().vehicleDefs;
        m_savedDefinitions = definitions;
        for (const int vehicleClass : {kMedium, kHeavy, kTanker, kDroneClass}) {
            definitions[vehicleClass] = definitions[kLight];
            definitions[vehicleClass].vehicleClass = vehicleClass;
        }
        definitions[kDroneClass].uiNumWheels = 0;
        m_world->levelDef.iReinforcementCostLV = 3;
        m_world->levelDef.iReinforcementCostMV = 5;
        m_world->levelDef.iReinforcementCostHV = 8;
        SetWorldAI(&m_ai);
        SetWorldGame(&m_game);
        SetCameraWorld(&m_cameraWorld);
        GetCameraManager()->Clear();
    }

    void TearDown() override
    {
        m_units.clear();
        GetCameraManager()->Clear();
        SetCameraWorld(nullptr);
        SetWorldGame(nullptr);
        m_world->hud.ClearMessages();
        SetWorldAI(nullptr);
        GetWorldDefinitions().vehicleDefs = m_savedDefinitions;
        WeaponTest::TearDown();
    }

    // A unit of the kind made as level creation makes it, spawned at the point; not in the fixture's
    // frames, so it stays where it was placed.
    template <typename TUnit> TUnit& SpawnUnit(int vehicleClass, const Vec3& at)
    {
        const auto slot = static_cast<std::uint8_t>(100 + m_units.size());
        auto unit = std::make_unique<TUnit>(slot, static_cast<std::uint8_t>(m_units.size()));
        TUnit& made = *unit;
        m_units.push_back(std::move(unit));
        made.Spawn(vehicleClass, at, ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
        return made;
    }

    static void Destroy(CVehicle& vehicle)
    {
        vehicle.health = 0.0f;
        SMessage deathCheck;
        deathCheck.iId = kMsgDeathCheck;
        vehicle.HandleMessage(deathCheck);
    }

    static std::string Events() { return EvaluateLua("", "table.concat(events, ', ')"); }
    static void ClearEvents() { RunLua("events = {}"); }

    // Two cars settled on the ground off the point along x, at 0.4 and 0.7 of the radius; driven by
    // players, so the physics keeps them fully simulated.
    void SettleProbes(const Vec3& centre, float radius)
    {
        m_probes = {&SpawnCar(centre + Vec3(0.4f * radius, 0, 0), false),
                    &SpawnCar(centre - Vec3(0.7f * radius, 0, 0), false)};
        for (CRoadWarrior* probe : m_probes) {
            probe->playerDriven = true;
        }
        RunFor(1.0f);
        m_probeForces.clear();
        for (const CRoadWarrior* probe : m_probes) {
            m_probeForces.push_back(BodyForce(*probe));
        }
    }

    // Each probe's body was pushed since it settled as a blast of that radius and strength at the
    // centre pushes: by (1 - distance / radius) x strength, nothing at the radius or beyond.
    void ExpectProbesPushedBy(const Vec3& centre, float radius, float strength) const
    {
        for (std::size_t i = 0; i < m_probes.size(); ++i) {
            const float distance = (m_probes[i]->position - centre).Length();
            const float expected = distance < radius ? (1.0f - distance / radius) * strength : 0.0f;
            EXPECT_NEAR((BodyForce(*m_probes[i]) - m_probeForces[i]).Length(), expected, 1e-2f * strength)
                << "probe " << i << " at " << distance;
        }
    }

    CRecordingAI m_ai;
    CSpawnKeyRecorder m_game;
    CWorldCameras m_cameraWorld;

private:
    static Vec3 BodyForce(const CVehicle& vehicle)
    {
        const dReal* f = dBodyGetForce(vehicle.physicsState.body);
        return Vec3(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]));
    }

    ScriptTestFolder m_scripts;
    std::vector<SVehicleDefinition> m_savedDefinitions;
    std::vector<std::unique_ptr<CWheeledVehicle>> m_units;
    std::vector<CRoadWarrior*> m_probes;
    std::vector<Vec3> m_probeForces;
};

}  // namespace gd
