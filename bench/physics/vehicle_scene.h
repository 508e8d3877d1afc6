/*
 * Sets up a complete physics level in the objects behind GetWorld, GetPhysics, GetWorldDefinitions
 * and GetModelManager, lets it settle, and takes it down again. The CScene constructor writes the
 * models, fills the level and terrain, starts the physics and spawns the cars; after that, Frame
 * moves time on by one 60 Hz frame. Since this state is global, only one CScene may be alive at a
 * time. The scene owns the grid and the cars, and the world only points to them, which is why the
 * destructor works in a fixed order.
 */
#pragma once
// The physics benchmarks' level: 16 light cars of the game (CRoadWarrior, spawned as the game spawns
// them) on terrain sloping up along x, kept awake, the first driven by the player.

#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/model_test_files.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/wheel.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <memory>
#include <vector>

namespace gd {

constexpr int kPoints = 64;
constexpr float kCellSize = 10.0f;
constexpr float kSide = kPoints * kCellSize;
constexpr float kSlope = 0.05f;
constexpr int kVehicles = 16;
constexpr float kFrameTime = 1.0f / 60.0f;

// Rises from 5 at x = 0 to 36.5 at the last grid point, x = 630.
inline float Ground(float x)
{
    return 5.0f + kSlope * x;
}

inline SVehicleDefinition LightCar()
{
    SVehicleDefinition car;
    // Has to name the file the CScene constructor writes; the four wheels below match parts 1 to 4
    // of that model.
    car.strModelPath = "car.dff";
    car.defaultWeapon = -1;
    car.iMaxHealth = 100;
    car.fMaxSpeed = 18.0f;
    car.fMaxAcceleration = 1.0f;
    car.fMaxTurnRate = 2.0f;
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
    car.fForceDependentSlip = 0.002f;
    car.fWheelFriction = 1.5f;
    car.fWheelBounciness = 0.1f;
    car.fMaxRotation = 60.0f;
    return car;
}

// Turning auto-disable off keeps ODE from putting a resting body to sleep, and enabling it wakes
// one that already sleeps. A null body is skipped.
inline void KeepAwake(dBodyID body)
{
    if (body) {
        dBodySetAutoDisableFlag(body, 0);
        dBodyEnable(body);
    }
}

// The level, its terrain and the cars at the positions, the first driven by the player.
class CScene {
public:
    explicit CScene(const std::vector<Vec3>& places)
    {
        using test_models::SPart;
        // The model files are written first so that they exist when the cars spawn.
        test_models::WriteModelFile("car.dff", {SPart{0, Vec3(), 2.0f}, SPart{1, Vec3(-0.9f, -0.35f, 1.3f), 0.5f},
                                                SPart{2, Vec3(0.9f, -0.35f, 1.3f), 0.5f},
                                                SPart{3, Vec3(-0.9f, -0.35f, -1.3f), 0.5f},
                                                SPart{4, Vec3(0.9f, -0.35f, -1.3f), 0.5f}});
        test_models::WriteModelFile("car_col.dff", {test_models::BoxPart(Vec3(0.9f, 0.5f, 2.0f))});

        CWorldEntity* world = GetWorld();
        world->CreateGroups();
        SLevelDefinition& level = world->levelDef;
        level.fGravity = -9.81f;
        level.fFriction = 1.0f;
        level.fBounciness = 0.1f;
        level.fInvisibleWallSize = 2.0f;
        level.iNumTerrainCells = kPoints;
        level.fCellSize = kCellSize;
        level.vHighWorldBBox = Vec3(kSide, 200.0f, kSide);
        // Built from the level definition, so the cell count and size have to be set above.
        m_grid = std::make_unique<CSurfaceGrid>(level);
        for (int iz = 0; iz < kPoints; ++iz) {
            for (int ix = 0; ix < kPoints; ++ix) {
                // Heights are stored row by row along x and depend on ix alone: ix = 10 is x = 100
                // and gives a height of 10.
                m_grid->heights[static_cast<std::size_t>(iz * kPoints + ix)] = Ground(ix * kCellSize);
            }
        }
        // The world gets a plain pointer; m_grid stays the owner.
        world->surfaceGrid = m_grid.get();
        GetWorldDefinitions().vehicleDefs[0] = LightCar();

        CPhysics* physics = GetPhysics();
        physics->SetEngineWorldBox(Vec3(kSide, 200.0f, kSide), Vec3());
        SMessage initialise;
        initialise.iId = kMsgInitialise;
        physics->HandleMessage(initialise);
        // Comes after the grid is filled and linked to the world, and after the initialise
        // message.
        physics->CreateTerrain();

        for (std::size_t i = 0; i < places.size(); ++i) {
            // The slot is 8 bits wide, so more than 256 places would repeat slots.
            const auto slot = static_cast<std::uint8_t>(i);
            m_cars.push_back(std::make_unique<CRoadWarrior>(slot, slot));
            CRoadWarrior& car = *m_cars.back();
            car.playerDriven = i == 0;
            // The car is held by a unique_ptr, so this pointer stays valid while m_cars grows.
            world->roadWarriors.push_back(&car);
            car.Spawn(0, places[i], ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
            KeepAwake(car.physicsState.body);
            // Each wheel has a body of its own, which could fall asleep apart from the car's.
            for (const CWheel* wheel : car.wheels) {
                KeepAwake(wheel->physicsState.body);
            }
        }
        // Settled on the ground, every level of detail computed.
        for (int frame = 0; frame < 120; ++frame) {
            Frame();
        }
    }

    ~CScene()
    {
        // The world's plain pointers go before the cars they point to, and the cars go before the
        // physics shuts down.
        GetWorld()->roadWarriors.clear();
        m_cars.clear();
        SMessage shutdown;
        shutdown.iId = kMsgShutdown;
        GetPhysics()->HandleMessage(shutdown);
        // Cleared while the grid still exists; m_grid frees it after this body ends.
        GetWorld()->surfaceGrid = nullptr;
        GetWorld()->groups.clear();
        GetModelManager().ReleaseAll();
    }

    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // One message serves both passes over the cars, with only its id changed: the drive pass comes
    // before the physics update, the physics-step pass after it.
    void Frame()
    {
        float dt = kFrameTime;
        const SMessageArg argument = SMessageArg::InitFloat(&dt);
        SMessage message;
        message.pArg1 = &argument;
        message.iId = kMsgDrive;
        for (auto& car : m_cars) {
            car->HandleMessage(message);
        }
        GetPhysics()->Update(kFrameTime);
        message.iId = kMsgPhysicsStep;
        for (auto& car : m_cars) {
            car->HandleMessage(message);
        }
    }

    // Whether the next frame at 60 Hz runs steps.
    static bool NextFrameSteps()
    {
        const CDynamicsEngine* dynamics = GetDynamicsEngine();
        // The limit lies just under two frames of 1/60 s. From an empty accumulator the first
        // frame reaches 0.0167 and gives false; the next reaches 0.03333 and gives true.
        return !dynamics->SteppedThisFrame() && dynamics->GetStepAccumulator() + kFrameTime >= 0.0333f;
    }

    const std::vector<std::unique_ptr<CRoadWarrior>>& Cars() const { return m_cars; }
    const CSurfaceGrid& Grid() const { return *m_grid; }

private:
    std::unique_ptr<CSurfaceGrid> m_grid;
    std::vector<std::unique_ptr<CRoadWarrior>> m_cars;
};

// A 4 by 4 grid of cars 40 apart from (60, 60): all within 200 units of the first.
inline std::vector<Vec3> NearPlaces()
{
    std::vector<Vec3> places;
    for (int i = 0; i < kVehicles; ++i) {
        // i % 4 picks the column and i / 4 the row. The last car stands at (180, 180), about 170
        // units from the first.
        const float x = 60.0f + 40.0f * static_cast<float>(i % 4);
        places.emplace_back(x, 0.0f, 60.0f + 40.0f * static_cast<float>(i / 4));
    }
    return places;
}

}  // namespace gd
