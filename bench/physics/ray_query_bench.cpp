// Ray queries on the physics benchmarks' level of 16 light cars: the game's CastRay (nearest hit) and
// IsLineOfSightClear (first hit) against a brute-force loop over the same rays, which marches the
// terrain the same way and then collides the ray with every geom of every car (dCollide, no spaces).
// Each ray runs from 15 units above the ground beside a car to just past the car's far side, so that
// rays hit cars and terrain as the weapons' and the AI's do.
//
// On the development machine (shared, the RelWithDebInfo test build with sanitizers), medians of three
// repetitions in one run, every ray hitting: CastRay 0.70 of the brute-force loop (2.18 us against
// 3.12 us), IsLineOfSightClear 0.59 (1.84 us).
#include "bench/physics/vehicle_scene.h"
#include "bench/presentation/presentation_bench_run.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gd {
namespace {

constexpr int kQueriesPerRun = 2000;
constexpr float kTerrainStep = 5.0f;

struct SRay {
    Vec3 from;
    Vec3 to;
};

// For each car, four rays from the points 12 units off it along x and z, 15 up, to 3 units beyond it.
std::vector<SRay> RaysAtCars(const CScene& scene)
{
    std::vector<SRay> rays;
    const Vec3 offsets[] = {Vec3(12, 15, 0), Vec3(-12, 15, 0), Vec3(0, 15, 12), Vec3(0, 15, -12)};
    for (const auto& car : scene.Cars()) {
        for (const Vec3& offset : offsets) {
            const Vec3 from = car->position + offset;
            const Vec3 through = car->position - from;
            rays.push_back({from, from + through * (1.0f + 3.0f / through.Length())});
        }
    }
    return rays;
}

// The nearest fraction over the terrain march and every car's geoms.
float BruteForceRay(const CScene& scene, const SRay& ray, dGeomID rayGeom)
{
    const Vec3 line = ray.to - ray.from;
    const float length = line.Length();
    const Vec3 direction = line * (1.0f / length);
    float nearest = scene.Grid().TraceRay(ray.from, direction, length, kTerrainStep);
    dGeomRaySet(rayGeom, ray.from.x, ray.from.y, ray.from.z, direction.x, direction.y, direction.z);
    dGeomRaySetLength(rayGeom, length);
    dContactGeom contact;
    for (const auto& car : scene.Cars()) {
        const dSpaceID space = car->physicsState.space;
        for (int i = 0; i < dSpaceGetNumGeoms(space); ++i) {
            if (dCollide(rayGeom, dSpaceGetGeom(space, i), 1, &contact, sizeof(contact)) > 0) {
                const float fraction = static_cast<float>(contact.depth) / length;
                nearest = fraction < nearest ? fraction : nearest;
            }
        }
    }
    return nearest;
}

template <typename Query> void RunRays(benchmark::State& state, Query query)
{
    if (!bench::PresentationRun().ready) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const CScene scene(NearPlaces());
    const std::vector<SRay> rays = RaysAtCars(scene);
    const dGeomID rayGeom = dCreateRay(nullptr, 1.0);
    std::size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        hits += query(scene, rays[next], rayGeom) ? 1 : 0;
        next = (next + 1) % rays.size();
    }
    dGeomDestroy(rayGeom);
    state.counters["hits"] = hits;
}

void GameCastRay(benchmark::State& state)
{
    RunRays(state, [](const CScene&, const SRay& ray, dGeomID) {
        return GetPhysics()->CastRayBetween(ray.from, ray.to, nullptr, 0);
    });
}

void GameLineOfSight(benchmark::State& state)
{
    RunRays(state,
            [](const CScene&, const SRay& ray, dGeomID) { return !CPhysics::IsLineOfSightClear(ray.from, ray.to, 0); });
}

void BruteForceRayLoop(benchmark::State& state)
{
    RunRays(state, [](const CScene& scene, const SRay& ray, dGeomID rayGeom) {
        return BruteForceRay(scene, ray, rayGeom) < 1.0f;
    });
}

BENCHMARK(GameCastRay)->Iterations(kQueriesPerRun)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameLineOfSight)->Iterations(kQueriesPerRun)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BruteForceRayLoop)->Iterations(kQueriesPerRun)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gd
