// The effects' own cost on the driver over the null back end, each against the engine's particle update
// of the same particles, which is the least any effects code can cost:
// - 200 live large explosions (fire and smoke), each spawned again when reaped, through the effect
//   manager's update, within 150 units of the camera or 450 to 600 away, where they are updated less
//   often;
// - a frame of 20 emitters of 100 live particles each, 50 laser beams over the three renderers and
//   100 decal pieces, updated and drawn.
// The program runs on one thread; pin it to one core (taskset) when measuring.

#include "base/entity.h"
#include "bench/presentation/presentation_bench_run.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/raster.h"
#include "engine/toolkits/image_file_readers.h"
#include "engine/world/particle_standard.h"
#include "presentation/effects/decal_strip.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/effects/laser_beam_renderer.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/tests/explosion_effect.h"
#include "presentation/tests/texture_test_images.h"
#include "presentation/textures/texture_manager.h"
#include "script/scripting.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kExplosions = 200;
constexpr int kSteadyEmitters = 20;
constexpr int kBeams = 50;
constexpr int kDecalStrips = 5;  // of 20 pieces each
constexpr const char* kSteadyEffect = "Bench_particle_steady";

// Weapons firing along +x, each from a muzzle of its own, and a cull distance beyond every effect.
class CBenchWorld : public gd::CEffectNeighbours {
public:
    gd::Vec3 GetMuzzlePosition(const gd::CEntity& shooter) const override { return muzzles.at(&shooter); }
    gd::Vec3 GetWeaponForward(const gd::CEntity&) const override { return gd::Vec3(1.0f, 0.0f, 0.0f); }
    float GetEffectCullDistance() const override { return 1000.0f; }

    std::map<const gd::CEntity*, gd::Vec3> muzzles;
};

// 100 live particles for as long as it runs: twelve every 0.05 s, each living long enough that the
// emitter stays full.
int AddSteadyRecord(lua_State*)
{
    gd::SParticleInfo* p = gd::test::NewPuffRecord("smoke.dds", 6);
    p->iMaxPrts = 100;
    p->iNumEmit = 12;
    p->iNumEmitBias = 0;
    p->fEmitGapBias = 0.0f;
    p->fPrtLife = 0.6f;
    p->fPrtLifeBias = 0.0f;
    p->fVel = 2.0f;
    p->initSize = gd::Vec2(1.0f, 1.0f);
    p->endSize = gd::Vec2(3.0f, 3.0f);
    p->fEmitTime = 1.0e6f;
    gd::GetEffectManager()->AddNewParticle(p);
    return 0;
}

// The effects' textures, scripts and world, and a camera at the origin looking along +z, made once.
struct SEffectsBench {
    bool ready = false;
    CBenchWorld world;
    ox::Camera* camera = nullptr;

    SEffectsBench()
    {
        if (!bench::PresentationRun().ready || !ox::ImageRegisterFileReaders()) {
            return;
        }
        gd::GetTextureManager().Startup();
        gd::GetTextureManager().AddSearchPath("data/textures/");
        // Loaded once under their base names, which the effects' ".dds" names then find.
        for (const char* name : {"fire", "smoke", "Laser", "Laser02", "dronelaser", "decals/decal_scorchA"}) {
            const std::string file = std::string(name) + ".png";
            std::filesystem::create_directories(std::filesystem::path("data/textures/" + file).parent_path());
            if (!gd::test_images::WritePatternPNG("data/textures/" + file, 8, 8, 1) ||
                !gd::GetTextureManager().GetTexture(file)) {
                return;
            }
        }
        gd::GetScripting().Init();
        gd::SetEffectNeighbours(&world);
        gd::test::DefineLargeExplosion();
        lua_register(gd::GetScripting().m_pLuaState, kSteadyEffect, &AddSteadyRecord);
        gd::GetEffectManager()->CreateEffectInfo(kSteadyEffect);
        gd::GetEffectManager()->LoadLaserBeams();
        camera = ox::CameraCreate();
        ox::FramedObjectSetFrame(&camera->object, ox::FrameCreate());
        camera->frameBuffer = ox::RasterCreate(64, 64, 0, ox::kRasterTypeCamera);
        camera->depthBuffer = ox::RasterCreate(64, 64, 0, ox::kRasterTypeZBuffer);
        ox::CameraSetFarClipPlane(camera, 1000.0f);
        ready = camera->frameBuffer && camera->depthBuffer;
    }
};

SEffectsBench& EffectsBench()
{
    static SEffectsBench bench;
    return bench;
}

// The effects' set-up, or null with the benchmark skipped.
SEffectsBench* ReadyEffects(benchmark::State& state)
{
    SEffectsBench& bench = EffectsBench();
    if (!bench.ready) {
        state.SkipWithError("the effects could not be set up");
        return nullptr;
    }
    return &bench;
}

// Spread over the half-ring of the distances in front of the camera, the same places every time.
gd::Vec3 PlaceInRing(int index, int count, float nearest, float furthest)
{
    const float share = (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
    const float angle = share * 3.14159f;
    const float distance = nearest + (furthest - nearest) * std::fmod(share * 7.0f, 1.0f);
    return gd::Vec3(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
}

// The live explosions kept at the count, each reaped one spawned again at its place; the count grows
// to the full one over an explosion's life, so that their ages spread as in play.
class CExplosionRing {
public:
    CExplosionRing(float nearest, float furthest) : m_fNearest(nearest), m_fFurthest(furthest) {}

    gd::Vec3 Place(int index) const { return PlaceInRing(index, kExplosions, m_fNearest, m_fFurthest); }

    // How many should live at the frame of the warm-up.
    static int Wanted(int frame) { return std::min(kExplosions, (frame + 1) * kExplosions / kSpreadFrames); }

    static constexpr int kSpreadFrames = 156;  // 2.6 s, the smoke's life and emission
    static constexpr int kWarmUpFrames = 300;

private:
    float m_fNearest;
    float m_fFurthest;
};

void KeepExplosions(const CExplosionRing& ring, int count, int& spawned)
{
    gd::CEffectManager& effects = *gd::GetEffectManager();
    while (static_cast<int>(effects.GetInstances().size()) < count) {
        effects.SpawnEffect(gd::test::kLargeExplosion, ring.Place(spawned % kExplosions), gd::Vec3());
        ++spawned;
    }
}

// Arguments: the nearest and furthest distance from the camera. One iteration is one frame; the
// spawns that keep the count are not timed.
void BM_ExplosionsThroughTheEffectManager(benchmark::State& state)
{
    SEffectsBench* ready = ReadyEffects(state);
    if (!ready) {
        return;
    }
    SEffectsBench& bench = *ready;
    gd::CEffectManager& effects = *gd::GetEffectManager();
    effects.ClearEffects();
    effects.LoadLaserBeams();
    const CExplosionRing ring(static_cast<float>(state.range(0)), static_cast<float>(state.range(1)));
    int spawned = 0;
    for (int frame = 0; frame < CExplosionRing::kWarmUpFrames; ++frame) {
        KeepExplosions(ring, CExplosionRing::Wanted(frame), spawned);
        effects.Update(kFrame, bench.camera);
    }
    const int spawnedBefore = spawned;
    for (auto _ : state) {
        effects.Update(kFrame, bench.camera);
        state.PauseTiming();
        KeepExplosions(ring, kExplosions, spawned);
        state.ResumeTiming();
    }
    state.counters["spawned_per_frame"] =
        static_cast<double>(spawned - spawnedBefore) / static_cast<double>(state.iterations());
    effects.ClearEffects();
}

// The same explosions' emitters, each a fresh one of its record at its place when the last ended,
// advanced by the engine alone at every frame, with each record's emission stopped at its time as the
// effects stop it.
class CBareExplosionEmitters {
public:
    explicit CBareExplosionEmitters(const CExplosionRing& ring) : m_ring(ring)
    {
        m_records = gd::GetEffectManager()->GetEffectMap().at(gd::test::kLargeExplosion).particles;
    }

    // Starts the explosions missing below the count.
    void Keep(int count)
    {
        while (static_cast<int>(m_emitters.size()) < count * static_cast<int>(m_records.size())) {
            const int index = static_cast<int>(m_emitters.size());
            Restart(index, true);
        }
    }

    void Update()
    {
        const ox::ParticleUpdateData data{kFrame};
        for (SBare& bare : m_emitters) {
            ox::ParticleAtomicUpdate(bare.emitter->GetAtomic(), &data);
        }
    }

    // The bookkeeping the engine leaves to its caller: emission stopped at its time, and an explosion
    // whose emitters have all ended started again, as the effects reap an instance whole.
    void Tend()
    {
        for (SBare& bare : m_emitters) {
            bare.elapsed += kFrame;
            if (bare.emitter->IsEmitting() && bare.elapsed >= bare.emitTime) {
                bare.emitter->StopEmitting();
            }
        }
        const std::size_t parts = m_records.size();
        for (std::size_t first = 0; first < m_emitters.size(); first += parts) {
            const auto ended = [](const SBare& bare) {
                return !bare.emitter->IsEmitting() && bare.emitter->GetBatchLink()->written == 0;
            };
            if (std::all_of(m_emitters.begin() + static_cast<std::ptrdiff_t>(first),
                            m_emitters.begin() + static_cast<std::ptrdiff_t>(first + parts), ended)) {
                for (std::size_t part = first; part < first + parts; ++part) {
                    Restart(static_cast<int>(part), false);
                }
            }
        }
    }

private:
    struct SBare {
        std::unique_ptr<gd::CParticleEmitter> emitter;
        float emitTime = 0.0f;
        float elapsed = 0.0f;
    };

    void Restart(int index, bool append)
    {
        const gd::SParticleInfo& record = *m_records[static_cast<std::size_t>(index) % m_records.size()];
        SBare bare{std::make_unique<gd::CParticleEmitter>(record), record.fEmitTime, 0.0f};
        bare.emitter->Start(m_ring.Place((index / static_cast<int>(m_records.size())) % kExplosions));
        if (append) {
            m_emitters.push_back(std::move(bare));
        } else {
            m_emitters[static_cast<std::size_t>(index)] = std::move(bare);
        }
    }

    const CExplosionRing& m_ring;
    std::vector<gd::SParticleInfo*> m_records;
    std::vector<SBare> m_emitters;
};

void BM_ExplosionsThroughTheParticleUpdate(benchmark::State& state)
{
    if (!ReadyEffects(state)) {
        return;
    }
    const CExplosionRing ring(0.0f, 150.0f);
    CBareExplosionEmitters emitters(ring);
    for (int frame = 0; frame < CExplosionRing::kWarmUpFrames; ++frame) {
        emitters.Keep(CExplosionRing::Wanted(frame));
        emitters.Update();
        emitters.Tend();
    }
    for (auto _ : state) {
        emitters.Update();
        state.PauseTiming();
        emitters.Tend();
        state.ResumeTiming();
    }
}

// Every particle emitter of the live instances.
std::vector<gd::CParticleEmitter*> LiveEmitters()
{
    std::vector<gd::CParticleEmitter*> emitters;
    for (const auto& instance : gd::GetEffectManager()->GetInstances()) {
        for (const auto& emitter : instance->GetEmitters()) {
            emitters.push_back(emitter.get());
        }
    }
    return emitters;
}

// The frame's effects: 20 steady emitters, 50 beams refreshed by their weapons, 100 decal pieces.
class CEffectsFrame {
public:
    explicit CEffectsFrame(SEffectsBench& bench) : m_bench(bench)
    {
        gd::CEffectManager& effects = *gd::GetEffectManager();
        effects.ClearEffects();
        effects.LoadLaserBeams();
        for (int i = 0; i < kSteadyEmitters; ++i) {
            effects.SpawnEffect(kSteadyEffect, PlaceInRing(i, kSteadyEmitters, 20.0f, 140.0f), gd::Vec3());
        }
        for (int i = 0; i < kBeams; ++i) {
            bench.world.muzzles[&m_shooters[i]] = gd::Vec3(-10.0f, static_cast<float>(i % 10), 30.0f + i);
        }
        for (int i = 0; i < kDecalStrips; ++i) {
            m_decals.push_back(std::make_unique<gd::CDecalStrip>(gd::ScorchDecal()));
            gd::Vec3 point(static_cast<float>(i) * 10.0f - 20.0f, -2.0f, 20.0f);
            for (int piece = 0; piece < gd::ScorchDecal().segments; ++piece) {
                m_decals.back()->AddSegment(point, gd::Vec3(0.0f, 0.0f, 4.0f));
            }
        }
        // A second of frames: the emitters full and every beam drawn.
        for (int i = 0; i < 60; ++i) {
            Run();
        }
    }
    ~CEffectsFrame()
    {
        gd::GetEffectManager()->ClearEffects();
        m_bench.world.muzzles.clear();
    }
    CEffectsFrame(const CEffectsFrame&) = delete;
    CEffectsFrame& operator=(const CEffectsFrame&) = delete;

    void Run()
    {
        gd::CEffectManager& effects = *gd::GetEffectManager();
        for (int i = 0; i < kBeams; ++i) {
            const gd::CEntity* shooter = &m_shooters[i];
            const gd::Vec3& muzzle = m_bench.world.muzzles.at(shooter);
            switch (i % 3) {
            case 0:
                effects.AddLaserBeam(shooter, muzzle, 20.0f);
                break;
            case 1:
                effects.AddLaser02Beam(shooter, muzzle, 20.0f);
                break;
            default:
                effects.AddDroneLaserBeam(shooter, muzzle, 20.0f);
                break;
            }
        }
        effects.Update(kFrame, m_bench.camera);
        ox::CameraBeginUpdate(m_bench.camera);
        effects.Render();
        for (const auto& decal : m_decals) {
            decal->Render();
        }
        ox::CameraEndUpdate(m_bench.camera);
    }

private:
    SEffectsBench& m_bench;
    std::array<gd::CEntity, kBeams> m_shooters;
    std::vector<std::unique_ptr<gd::CDecalStrip>> m_decals;
};

int LiveParticles()
{
    int live = 0;
    for (const gd::CParticleEmitter* emitter : LiveEmitters()) {
        live += emitter->GetBatchLink()->written;
    }
    return live;
}

void BM_EffectsFrame(benchmark::State& state)
{
    SEffectsBench* ready = ReadyEffects(state);
    if (!ready) {
        return;
    }
    SEffectsBench& bench = *ready;
    CEffectsFrame frame(bench);
    for (auto _ : state) {
        frame.Run();
    }
    state.counters["particles"] = LiveParticles();
    state.counters["beams_drawn"] = gd::GetEffectManager()->GetLaserRenderer()->GetDrawnCount() +
                                    gd::GetEffectManager()->GetLaser02Renderer()->GetDrawnCount() +
                                    gd::GetEffectManager()->GetDroneLaserRenderer()->GetDrawnCount();
}

// The frame's particles advanced by the engine alone.
void BM_EffectsFrameParticleUpdate(benchmark::State& state)
{
    SEffectsBench* ready = ReadyEffects(state);
    if (!ready) {
        return;
    }
    SEffectsBench& bench = *ready;
    CEffectsFrame frame(bench);
    const std::vector<gd::CParticleEmitter*> emitters = LiveEmitters();
    const ox::ParticleUpdateData data{kFrame};
    for (auto _ : state) {
        for (gd::CParticleEmitter* emitter : emitters) {
            ox::ParticleAtomicUpdate(emitter->GetAtomic(), &data);
        }
    }
    state.counters["particles"] = LiveParticles();
}

}  // namespace

// 200 explosions near the camera, 200 far, and the engine's update of the near ones' particles.
BENCHMARK(BM_ExplosionsThroughTheEffectManager)->Args({0, 150})->Args({450, 600})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExplosionsThroughTheParticleUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsFrameParticleUpdate)->Unit(benchmark::kMicrosecond);
