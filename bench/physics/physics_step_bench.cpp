// One fixed physics step of a level with 16 wheeled vehicles kept awake on sloped terrain: the game's
// step (its contact pass with the game's filters and surfaces, the awake countdown, the world step,
// the contacts emptied) against a bare ODE loop on an identical scene (a near callback that enters the
// vehicles' spaces and only turns contacts into joints, dWorldStep of 0.01, the contacts emptied).
#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "physics/tests/test_meshes.h"
#include "world/definition_records.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace gd {
namespace {

constexpr int kPoints = 32;
constexpr float kCellSize = 10.0f;
constexpr float kSide = kPoints * kCellSize;
constexpr float kSlope = 0.1f;
constexpr int kVehicles = 16;
constexpr int kStepsPerRun = 1000;

float Ground(float x)
{
    return 5.0f + kSlope * x;
}

struct SVehicle {
    SPhysicsState state;
    SGeomUserData record;
    std::array<SPhysicsState, 4> wheels;
    std::array<SGeomUserData, 4> wheelRecords;
};

// The level, its terrain and the vehicles, made through the game's builders for both loops alike.
class CScene {
public:
    CScene()
    {
        CWorldEntity* world = GetWorld();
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

        CPhysics* physics = GetPhysics();
        physics->SetEngineWorldBox(Vec3(kSide, 200.0f, kSide), Vec3());
        SMessage initialise;
        initialise.iId = kMsgInitialise;
        physics->HandleMessage(initialise);
        physics->CreateTerrain();

        SVehicleDefinition definition;
        definition.fMass = 1000.0f;
        definition.vMassOffset = Vec3(0.0f, -0.3f, 0.0f);
        definition.fSuspensionHeight = 0.1f;
        const Vec3 anchors[4] = {Vec3(-1.1f, -0.4f, 1.5f), Vec3(1.1f, -0.4f, 1.5f), Vec3(-1.1f, -0.4f, -1.5f),
                                 Vec3(1.1f, -0.4f, -1.5f)};
        for (int i = 0; i < kVehicles; ++i) {
            SVehicle& vehicle = m_vehicles[static_cast<std::size_t>(i)];
            SEntityPose pose;
            const float x = 60.0f + 40.0f * (i % 4);
            pose.position = Vec3(x, Ground(x) + 1.2f, 60.0f + 40.0f * (i / 4));
            vehicle.record.collisionClass = kCollisionWheeledHull;
            physics->CreateVehicle(vehicle.state, vehicle.record, pose, definition, &m_mesh, i % 4);
            dBodySetAutoDisableFlag(vehicle.state.body, 0);
            for (int w = 0; w < 4; ++w) {
                SPhysicsState& wheel = vehicle.wheels[static_cast<std::size_t>(w)];
                vehicle.wheelRecords[static_cast<std::size_t>(w)].collisionClass = kCollisionWheel;
                physics->CreateWheel(wheel, vehicle.wheelRecords[static_cast<std::size_t>(w)], vehicle.state, pose,
                                     definition, anchors[w], 0.45f, 20.0f);
                dBodySetAutoDisableFlag(wheel.body, 0);
                // Wheels that do not steer, on a firm suspension.
                dJointSetHinge2Param(wheel.joint, dParamLoStop, 0);
                dJointSetHinge2Param(wheel.joint, dParamHiStop, 0);
                dJointSetHinge2Param(wheel.joint, dParamSuspensionERP, 0.4);
                dJointSetHinge2Param(wheel.joint, dParamSuspensionCFM, 0.001);
            }
        }
    }

    ~CScene()
    {
        SMessage shutdown;
        shutdown.iId = kMsgShutdown;
        GetPhysics()->HandleMessage(shutdown);
        GetWorld()->surfaceGrid = nullptr;
    }

    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

private:
    std::unique_ptr<CSurfaceGrid> m_grid;
    const CCollisionMesh m_mesh = MakeBoxMesh(Vec3(1.0f, 0.6f, 2.2f));
    std::array<SVehicle, kVehicles> m_vehicles;
};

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
    const CScene scene;
    CDynamicsEngine* dynamics = GetDynamicsEngine();
    for (auto _ : state) {
        dynamics->StepOnce();
    }
}

void BareOdeStep(benchmark::State& state)
{
    const CScene scene;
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

BENCHMARK(GameStep)->Iterations(kStepsPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareOdeStep)->Iterations(kStepsPerRun)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gd
