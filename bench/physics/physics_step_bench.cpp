// The physics of a level with 16 light cars of the game (CRoadWarrior, spawned as the game spawns
// them) on sloped terrain, kept awake.
//
// One fixed step: the game's step (its contact pass with the game's filters, the wheels' own contact
// set-up and the Korvath contact count, the awake countdown, the road warriors' damping, the world
// step, the contacts emptied) against a bare ODE loop on the same scene (a near callback that enters
// the vehicles' spaces and only turns contacts into joints, dWorldStep of 0.01, the contacts emptied).
//
// One stepping frame at 60 Hz (drive messages, CPhysics::Update with its burst of steps and the
// per-entity passes, physics messages) with 12 of the cars beyond 200 units of the player's, asleep
// and moved kinematically, against all 16 within 200 units and simulated.
//
// On the development machine (shared, Release build), medians of five repetitions over three runs:
// the game's step took 0.7 to 1.05 times the bare loop (272 us against 260 us in a typical run); the
// stepping frame with 12 far cars took 0.22 to 0.28 of the frame with all 16 near (314 to 421 us
// against 1389 to 1496 us).
#include "bench/presentation/presentation_bench_run.h"
#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "presentation/models/model_manager.h"
#include "presentation/tests/model_test_files.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/wheel.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace gd {
namespace {

constexpr int kPoints = 64;
constexpr float kCellSize = 10.0f;
constexpr float kSide = kPoints * kCellSize;
constexpr float kSlope = 0.05f;
constexpr int kVehicles = 16;
constexpr int kStepsPerRun = 1000;
constexpr int kFramesPerRun = 100;
constexpr float kFrameTime = 1.0f / 60.0f;

float Ground(float x)
{
    return 5.0f + kSlope * x;
}

SVehicleDefinition LightCar()
{
    SVehicleDefinition car;
    car.strModelPath = "car.dff";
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

void KeepAwake(dBodyID body)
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
        m_grid = std::make_unique<CSurfaceGrid>(level);
        for (int iz = 0; iz < kPoints; ++iz) {
            for (int ix = 0; ix < kPoints; ++ix) {
                m_grid->heights[static_cast<std::size_t>(iz * kPoints + ix)] = Ground(ix * kCellSize);
            }
        }
        world->surfaceGrid = m_grid.get();
        GetWorldDefinitions().vehicleDefs[0] = LightCar();

        CPhysics* physics = GetPhysics();
        physics->SetEngineWorldBox(Vec3(kSide, 200.0f, kSide), Vec3());
        SMessage initialise;
        initialise.iId = kMsgInitialise;
        physics->HandleMessage(initialise);
        physics->CreateTerrain();

        for (std::size_t i = 0; i < places.size(); ++i) {
            const auto slot = static_cast<std::uint8_t>(i);
            m_cars.push_back(std::make_unique<CRoadWarrior>(slot, slot));
            CRoadWarrior& car = *m_cars.back();
            car.playerDriven = i == 0;
            world->roadWarriors.push_back(&car);
            car.Spawn(0, places[i], ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
            KeepAwake(car.physicsState.body);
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
        GetWorld()->roadWarriors.clear();
        m_cars.clear();
        SMessage shutdown;
        shutdown.iId = kMsgShutdown;
        GetPhysics()->HandleMessage(shutdown);
        GetWorld()->surfaceGrid = nullptr;
        GetWorld()->groups.clear();
        GetModelManager().ReleaseAll();
    }

    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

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
        return !dynamics->SteppedThisFrame() && dynamics->GetStepAccumulator() + kFrameTime >= 0.0333f;
    }

private:
    std::unique_ptr<CSurfaceGrid> m_grid;
    std::vector<std::unique_ptr<CRoadWarrior>> m_cars;
};

// A 4 by 4 grid of cars 40 apart from (60, 60): all within 200 units of the first.
std::vector<Vec3> NearPlaces()
{
    std::vector<Vec3> places;
    for (int i = 0; i < kVehicles; ++i) {
        const float x = 60.0f + 40.0f * static_cast<float>(i % 4);
        places.emplace_back(x, 0.0f, 60.0f + 40.0f * static_cast<float>(i / 4));
    }
    return places;
}

// The first four as near, the other twelve beyond 200 units of the first.
std::vector<Vec3> MostlyFarPlaces()
{
    std::vector<Vec3> places = NearPlaces();
    for (int i = 4; i < kVehicles; ++i) {
        places[static_cast<std::size_t>(i)] =
            Vec3(300.0f + 60.0f * static_cast<float>(i % 4), 0.0f, 100.0f + 120.0f * static_cast<float>(i / 4));
    }
    return places;
}

struct SBareLoop {
    dWorldID world;
    dJointGroupID contacts;
};

void BareNearCallback(void* data, dGeomID o1, dGeomID o2)
{
    if (dGeomIsSpace(o1) || dGeomIsSpace(o2)) {
        dSpaceCollide2(o1, o2, data, &BareNearCallback);
        if (dGeomIsSpace(o1)) {
            dSpaceCollide(reinterpret_cast<dSpaceID>(o1), data, &BareNearCallback);
        }
        if (dGeomIsSpace(o2)) {
            dSpaceCollide(reinterpret_cast<dSpaceID>(o2), data, &BareNearCallback);
        }
        return;
    }
    const dBodyID body1 = dGeomGetBody(o1);
    const dBodyID body2 = dGeomGetBody(o2);
    if ((!body1 && !body2) || (body1 && body2 && dAreConnectedExcluding(body1, body2, dJointTypeContact))) {
        return;
    }
    std::array<dContact, 16> found{};
    const int count = dCollide(o1, o2, 16, &found[0].geom, sizeof(dContact));
    const SBareLoop& loop = *static_cast<const SBareLoop*>(data);
    for (int i = 0; i < count; ++i) {
        dContact& contact = found[static_cast<std::size_t>(i)];
        contact.surface.mode = dContactApprox1 | dContactBounce;
        contact.surface.mu = 1.0;
        contact.surface.bounce = 0.1;
        dJointAttach(dJointCreateContact(loop.world, loop.contacts, &contact), body1, body2);
    }
}

void GameStep(benchmark::State& state)
{
    if (!bench::PresentationRun().ready) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const CScene scene(NearPlaces());
    CDynamicsEngine* dynamics = GetDynamicsEngine();
    for (auto _ : state) {
        dynamics->StepOnce();
    }
}

void BareOdeStep(benchmark::State& state)
{
    if (!bench::PresentationRun().ready) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const CScene scene(NearPlaces());
    dJointGroupID contacts = dJointGroupCreate(0);
    SBareLoop loop{GetDynamicsEngine()->GetOdeWorld(), contacts};
    const dSpaceID awake = GetCollisionEngine()->GetAwakeSpace();
    for (auto _ : state) {
        dSpaceCollide(awake, &loop, &BareNearCallback);
        dWorldStep(loop.world, 0.01);
        dJointGroupEmpty(contacts);
    }
    dJointGroupDestroy(contacts);
}

void SteppingFrame(benchmark::State& state, const std::vector<Vec3>& places)
{
    if (!bench::PresentationRun().ready) {
        state.SkipWithError("the engine did not start");
        return;
    }
    CScene scene(places);
    for (auto _ : state) {
        state.PauseTiming();
        while (!CScene::NextFrameSteps()) {
            scene.Frame();
        }
        state.ResumeTiming();
        scene.Frame();
    }
}

void SteppingFrameTwelveFar(benchmark::State& state)
{
    SteppingFrame(state, MostlyFarPlaces());
}

void SteppingFrameAllNear(benchmark::State& state)
{
    SteppingFrame(state, NearPlaces());
}

BENCHMARK(GameStep)->Iterations(kStepsPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareOdeStep)->Iterations(kStepsPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(SteppingFrameTwelveFar)->Iterations(kFramesPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(SteppingFrameAllNear)->Iterations(kFramesPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gd
