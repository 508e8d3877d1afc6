// Fills an effect's particle, sound and gib records from the bytes as a script might (any float: NaN,
// infinities, extremes), spawns the effect plainly, turned and attached to an entity that dies half
// way, and runs 120 frames of updates and drawing on the null back end.
//
// Input: three switch bytes, then little-endian 32-bit words in the order the fields are read, as
// many as there are (missing ones read 0). The particle counts are 16-bit, so a run allocates what a
// script could ask for without exhausting the machine; every other number is a full float.

#include "base/entity.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "engine/core/fuzz/fuzz_engine.h"
#include "engine/world/particle.h"
#include "engine/world/particle_batch.h"
#include "engine/world/world_plugin.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/effect_neighbours.h"
#include "script/scripting.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kFrames = 120;
constexpr const char* kEffect = "Effect_fuzz";

// The input read in order; past its end every value is 0.
class CBytes {
public:
    CBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float Float()
    {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        }
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    std::int32_t Count() { return static_cast<std::int16_t>(Byte() | Byte() << 8); }
    gd::Vec3 Vector()
    {
        const float x = Float();
        const float y = Float();
        return gd::Vec3(x, y, Float());
    }
    gd::Vec2 Size()
    {
        const float x = Float();
        return gd::Vec2(x, Float());
    }
    gd::SgdRGBAFloat Colour()
    {
        const float r = Float();
        const float g = Float();
        const float b = Float();
        return gd::SgdRGBAFloat(r, g, b, Float());
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

CBytes* g_pBytes = nullptr;

// The effect's script function: one record of each kind, filled from the bytes.
int FillRecords(lua_State*)
{
    CBytes& in = *g_pBytes;
    gd::CEffectManager* effects = gd::GetEffectManager();
    gd::SParticleInfo* p = effects->GetNewParticle();
    const std::uint8_t switches = in.Byte();
    p->bAnimColour = (switches & 1) != 0;
    p->bAnimSize = (switches & 2) != 0;
    p->bAnimRotate = (switches & 4) != 0;
    p->iSrcBlend = in.Count();
    p->iDstBlend = in.Count();
    p->iMaxPrts = in.Count();
    p->iNumEmit = in.Count();
    p->iNumEmitBias = in.Count();
    p->fEmitGap = in.Float();
    p->fEmitGapBias = in.Float();
    p->fPrtLife = in.Float();
    p->fPrtLifeBias = in.Float();
    p->fVel = in.Float();
    p->fVelBias = in.Float();
    p->vDir = in.Vector();
    p->vDirBias = in.Vector();
    p->vForce = in.Vector();
    p->cnsColour = gd::SgdRGBA(in.Byte(), in.Byte(), in.Byte(), in.Byte());
    p->initColour = in.Colour();
    p->initColourBias = in.Colour();
    p->endColour = in.Colour();
    p->endColourBias = in.Colour();
    p->cnsSize = in.Size();
    p->initSize = in.Size();
    p->initSizeBias = in.Size();
    p->endSize = in.Size();
    p->endSizeBias = in.Size();
    p->fCnsRotate = in.Float();
    p->fInitRotate = in.Float();
    p->fInitRotateBias = in.Float();
    p->fEndRotate = in.Float();
    p->fEndRotateBias = in.Float();
    p->fEmitTime = in.Float();
    effects->AddNewParticle(p);

    gd::SSoundInfo* sound = effects->GetNewSFX();
    sound->bLoops = (switches & 8) != 0;
    sound->minDist = in.Float();
    sound->maxDist = in.Float();
    effects->AddNewSound(sound);

    gd::SGibInfo* gib = effects->GetNewGib();
    gib->time = in.Float();
    gib->mass = in.Float();
    gib->radius = in.Float();
    effects->AddNewGib(gib);
    return 0;
}

// The world around the effects: one entity, alive until told otherwise, and no cull distance.
class CFuzzWorld : public gd::CEffectNeighbours {
public:
    bool IsEntityAlive(const gd::CEntity&) const override { return alive; }
    gd::Vec3 GetEntityPosition(const gd::CEntity&) const override { return position; }
    float GetEffectCullDistance() const override { return 1.0e30f; }

    bool alive = true;
    gd::Vec3 position;
};

void RegisterPlugins()
{
    ox::WorldPluginAttach();
    ox::ParticleBatchPluginAttach();
    ox::ParticlePluginAttach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without the game's scripts the host reports a failed set-up, but its state is open.
    static const bool started =
        fuzz::StartEngine(RegisterPlugins) && (gd::GetScripting().Init() || gd::GetScripting().m_pLuaState);
    if (!started) {
        return 0;
    }
    CBytes in(data, size);
    g_pBytes = &in;
    // A fresh manager, so that each input defines its effect anew.
    delete gd::GetEffectManager();
    gd::CEffectManager& effects = *gd::GetEffectManager();
    lua_register(gd::GetScripting().m_pLuaState, kEffect, &FillRecords);
    effects.CreateEffectInfo(kEffect);

    CFuzzWorld world;
    gd::SetEffectNeighbours(&world);
    gd::CEntity entity;
    world.position = in.Vector();
    const gd::Vec3 position = in.Vector();
    const gd::Vec3 velocity = in.Vector();
    const gd::Vec3 direction = in.Vector();
    const float dt = in.Float();
    effects.SpawnEffect(kEffect, position, velocity);
    effects.SpawnEffectWithDirection(kEffect, position, velocity, direction);
    effects.SpawnAttachedEffect(kEffect, &entity);
    effects.GetParticleInfo(kEffect);

    ox::Camera* camera = ox::CameraCreate();
    ox::Frame* frame = ox::FrameCreate();
    ox::FramedObjectSetFrame(&camera->object, frame);
    for (int i = 0; i < kFrames; ++i) {
        world.alive = i < kFrames / 2;
        effects.Update(dt, camera);
        effects.Render();
    }
    gd::DetachFromEffects(&entity);
    effects.ClearEffects();
    ox::FramedObjectSetFrame(&camera->object, nullptr);
    ox::CameraDestroy(camera);
    ox::FrameDestroy(frame);
    gd::SetEffectNeighbours(nullptr);
    g_pBytes = nullptr;
    return 0;
}
