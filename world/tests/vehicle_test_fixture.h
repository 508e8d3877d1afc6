#pragma once
// A light car on a level of flat terrain: its model (a body and four wheels) and its collision box
// written with the engine's writers, a test definition of plausible tuning in class 0, the level's
// physics made as level creation makes it, and a recording multiplayer facade. Frames run by hand as
// the world's cycle will run them: the drive message, the physics update, the physics message.

#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "presentation/tests/model_test_fixture.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/spawn_point.h"
#include "world/surface_grid.h"
#include "world/wheel.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gd {

// Records the sends and answers the authority and network questions as told.
class CRecordingNetwork : public CWorldNetwork {
public:
    bool IsAuthority() const override { return authority; }
    bool IsNetworked() const override { return networked; }
    bool IsLocalSender(const CVehicle&) const override { return localSender; }
    bool IsServer() const override { return server; }
    void SendProjectileExplode(const CProjectile& p) override
    {
        sends.push_back("explode:" + std::to_string(p.shotNumber));
    }
    void SendVehicleStateTo(const netlib::SPeerId&, const CVehicle& v) override { Log("state", v); }
    void SendVehiclePlacement(const CVehicle& v) override { Log("placement", v); }
    void SendVehicleReset(const CVehicle& v) override { Log("reset", v); }
    void SendVehicleMotion(const CVehicle& v) override { Log("motion", v); }
    void SendVehicleHealth(const CVehicle& v) override { Log("health", v); }
    void SendVehicleFlag(const CVehicle& v) override { Log("flag", v); }
    void SendKorvathHealth(std::int32_t part, float health) override
    {
        sends.push_back("korvath:" + std::to_string(part) + ":" + std::to_string(static_cast<int>(health)));
    }
    void SendSpawnPointCapture(const CSpawnPoint& building, int kind) override
    {
        sends.push_back("capture:" + std::to_string(building.listIndex) + ":" + std::to_string(kind));
    }
    void SendSpawnPointStateTo(const netlib::SPeerId&, const CSpawnPoint& building) override
    {
        sends.push_back("buildingState:" + std::to_string(building.listIndex));
    }

    bool authority = true;
    bool networked = false;
    bool localSender = true;
    bool server = false;
    std::vector<std::string> sends;

private:
    void Log(const char* what, const CVehicle& v) { sends.push_back(std::string(what) + ":" + std::to_string(v.slot)); }
};

class VehicleTest : public ModelTest {
protected:
    using SPart = test_models::SPart;

    static constexpr int kPoints = 64;
    static constexpr float kCellSize = 10.0f;
    static constexpr float kSide = kPoints * kCellSize;
    static constexpr float kTop = 200.0f;
    static constexpr float kGround = 2.0f;
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override
    {
        ModelTest::SetUp();
        Write("car.dff", {SPart{0, Vec3(0, 0, 0), 2.0f}, SPart{1, Vec3(-0.9f, -0.35f, 1.3f), 0.5f},
                          SPart{2, Vec3(0.9f, -0.35f, 1.3f), 0.5f}, SPart{3, Vec3(-0.9f, -0.35f, -1.3f), 0.5f},
                          SPart{4, Vec3(0.9f, -0.35f, -1.3f), 0.5f}});
        Write("car_col.dff", {test_models::BoxPart(Vec3(0.9f, 0.5f, 2.0f))});

        SetWorldNetwork(&m_network);
        m_world = GetWorld();
        m_world->CreateGroups();
        m_savedLevel = m_world->levelDef;
        m_savedLevelTime = m_world->spawnTime;
        m_savedRunning = m_world->running;
        SLevelDefinition& level = m_world->levelDef;
        level = SLevelDefinition();
        level.fGravity = -9.81f;
        level.fFriction = 1.0f;
        level.fBounciness = 0.1f;
        level.fInvisibleWallSize = 2.0f;
        level.iNumTerrainCells = kPoints;
        level.fCellSize = kCellSize;
        level.vHighWorldBBox = Vec3(kSide, kTop, kSide);
        m_grid = std::make_unique<CSurfaceGrid>(level);
        for (float& height : m_grid->heights) {
            height = kGround;
        }
        for (Vec3& normal : m_grid->normals) {
            normal = Vec3(0.0f, 1.0f, 0.0f);
        }
        m_world->surfaceGrid = m_grid.get();
        m_physics = GetPhysics();
        m_physics->SetEngineWorldBox(Vec3(kSide, kTop, kSide), Vec3());
        SMessage initialise;
        initialise.iId = kMsgInitialise;
        ASSERT_TRUE(m_physics->HandleMessage(initialise));
        ASSERT_TRUE(m_physics->CreateTerrain());
        GetDynamicsEngine()->RunNonStepPass();

        m_savedDefinition = GetWorldDefinitions().vehicleDefs[0];
        GetWorldDefinitions().vehicleDefs[0] = LightCar();
    }

    void TearDown() override
    {
        // The world is the process's: the projectiles a test left in it go with the test.
        for (CProjectile* projectile : m_world->projectiles) {
            delete projectile;
        }
        m_world->projectiles.clear();
        m_world->roadWarriors.clear();
        m_world->localVehicle = nullptr;
        m_cars.clear();
        SMessage shutdown;
        shutdown.iId = kMsgShutdown;
        m_physics->HandleMessage(shutdown);
        GetWorldDefinitions().vehicleDefs[0] = m_savedDefinition;
        m_world->surfaceGrid = nullptr;
        m_world->levelDef = m_savedLevel;
        m_world->spawnTime = m_savedLevelTime;
        // Handing the AI its vehicles starts the level: the process's world goes back to how it was.
        m_world->running = m_savedRunning;
        m_world->groups.clear();
        SetWorldNetwork(nullptr);
        ModelTest::TearDown();
    }

    static SVehicleDefinition LightCar()
    {
        SVehicleDefinition car;
        car.vehicleClass = 0;
        car.strModelPath = "car.dff";
        car.strEngineSound = "engine.wav";
        car.defaultWeapon = -1;
        car.iMaxHealth = 100;
        car.fMaxSpeed = 18.0f;
        car.fTurboCostPerSec = -20.0f;
        car.fTurboRechargePerSec = 10.0f;
        car.fMaxAcceleration = 1.0f;
        car.fMaxTurnRate = 2.0f;
        car.fSightRadius = 150.0f;
        car.uiNumWheels = 4;
        car.fWheelMass = 20.0f;
        car.fSpringStiffness = 20000.0f;
        car.fSpringDamping = 1000.0f;
        car.fMass = 400.0f;
        car.vMassOffset = Vec3(0.0f, -0.3f, 0.0f);
        car.fMaxRPM = 40.0f;
        car.fBrakePower = 400.0f;
        car.fEngineTorque = 300.0f;
        car.fSuspensionHeight = 0.1f;
        car.fForceDependentSlip = 0.0001f;
        car.fWheelFriction = 1.5f;
        car.fWheelBounciness = 0.1f;
        car.fMaxRotation = 60.0f;
        return car;
    }

    // The light car with an engine that takes it 20 units from where it is put down (a drop of a
    // quarter of its reach included) within 3 s at full throttle on flat ground.
    static SVehicleDefinition QuickCar()
    {
        SVehicleDefinition car = LightCar();
        car.fEngineTorque = 1200.0f;
        car.fMaxRPM = 60.0f;
        return car;
    }

    // A road warrior in the world's list, spawned as a light car at the point facing along +z (a turn
    // that is not exactly the identity keeps the corner yaw away).
    CRoadWarrior& SpawnCar(const Vec3& at, bool localPlayer = true)
    {
        const auto slot = static_cast<std::uint8_t>(m_cars.size());
        m_cars.push_back(std::make_unique<CRoadWarrior>(slot, slot));
        CRoadWarrior& car = *m_cars.back();
        car.isLocalPlayer = localPlayer;
        car.playerDriven = localPlayer;
        m_world->roadWarriors.push_back(&car);
        car.Spawn(0, at, ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
        return car;
    }

    // One frame (at 60 Hz unless told) for every car: drive, the physics update, the physics message.
    void Frame(float dt = kDt)
    {
        for (auto& car : m_cars) {
            Send(*car, kMsgDrive, dt);
        }
        m_physics->Update(dt);
        for (auto& car : m_cars) {
            Send(*car, kMsgPhysicsStep, dt);
        }
    }

    void RunFor(float seconds, float dt = kDt)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / dt); ++frame) {
            Frame(dt);
        }
    }

    // The turn about y that makes a vehicle face the direction (a turn that is never exactly the
    // identity, which would have its placement choose a heading of its own).
    static ox::Quaternion Facing(const Vec3& direction)
    {
        const float half = std::atan2(direction.x, direction.z) / 2.0f;
        return ox::Quaternion{0.0f, std::sin(half) + 0.00001f, 0.0f, std::cos(half)};
    }

    // Sets the body and its wheels rolling at the velocity, as a car that has come a long way at it.
    static void Launch(CWheeledVehicle& vehicle, const Vec3& velocity)
    {
        dBodySetLinearVel(vehicle.physicsState.body, velocity.x, velocity.y, velocity.z);
        for (CWheel* wheel : vehicle.wheels) {
            dBodySetLinearVel(wheel->physicsState.body, velocity.x, velocity.y, velocity.z);
        }
    }

    static bool Send(CEntity& entity, std::int32_t id, float value)
    {
        SMessageArg argument = SMessageArg::InitFloat(&value);
        SMessage message;
        message.iId = id;
        message.pArg1 = &argument;
        return entity.HandleMessage(message);
    }

    // Frames until ODE finds the car at rest and puts its body to sleep, for at most the seconds;
    // whether it sleeps.
    bool RunUntilResting(const CVehicle& car, float seconds = 30.0f)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
            if (!dBodyIsEnabled(car.physicsState.body)) {
                return true;
            }
            Frame();
        }
        return !dBodyIsEnabled(car.physicsState.body);
    }

    static float Speed(const CVehicle& car) { return car.velocity.Length(); }
    // Speed along the car's forward row; negative when it rolls backwards.
    static float ForwardSpeed(const CVehicle& car) { return car.velocity.Dot(car.at); }

    CRecordingNetwork m_network;
    CWorldEntity* m_world = nullptr;
    CPhysics* m_physics = nullptr;
    std::unique_ptr<CSurfaceGrid> m_grid;
    std::vector<std::unique_ptr<CRoadWarrior>> m_cars;

private:
    SLevelDefinition m_savedLevel;
    float m_savedLevelTime = 0.0f;
    bool m_savedRunning = false;
    SVehicleDefinition m_savedDefinition;
};

}  // namespace gd
