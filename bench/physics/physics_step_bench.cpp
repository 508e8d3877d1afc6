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
#include "bench/physics/vehicle_scene.h"
#include "bench/presentation/presentation_bench_run.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace gd {
namespace {

constexpr int kStepsPerRun = 1000;
constexpr int kFramesPerRun = 100;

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
