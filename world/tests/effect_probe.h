#pragma once
// Effects for the world's tests that stay live until the level's effects are cleared: each is one
// looping sound, which keeps its instance, and one particle record, which keeps the direction it was
// spawned with. The probe answers as the world does, but lets every spawn through the cull distance;
// the spawned instances are read back from the effect manager.

#include "engine/world/particle_standard.h"
#include "presentation/audio/sound_instance.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/laser_beam_renderer.h"
#include "presentation/effects/particle_emitter.h"
#include "script/scripting.h"
#include "world/world_effects.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <lua.hpp>
#include <string>

namespace gd::test {

class CEffectProbe : public CWorldEffects {
public:
    // The hit effects of kinds 0, 1 and 2.
    static constexpr const char* kHitEffects[] = {"Effect_hit0", "Effect_hit1", "Effect_hit2"};

    explicit CEffectProbe(std::initializer_list<const char*> names)
    {
        if (!GetScripting().m_pLuaState) {
            // Without the game's scripts the host reports a failed set-up, but its state is open.
            GetScripting().Init();
        }
        CEffectManager* effects = GetEffectManager();
        for (const char* name : names) {
            lua_register(GetScripting().m_pLuaState, name, &AddProbeRecords);
            effects->CreateEffectInfo(name);
        }
        if (HitKindOf(kHitEffects[0]) < 0) {
            for (unsigned char kind = 0; kind < 3; ++kind) {
                lua_register(GetScripting().m_pLuaState, kHitEffects[kind], &AddProbeRecords);
                effects->AddHitEffect(kHitEffects[kind], kind);
            }
        }
        // A clear effect manager reads the cull distance afresh: the probe's.
        effects->ClearEffects();
        SetEffectNeighbours(this);
    }
    ~CEffectProbe() override
    {
        GetEffectManager()->ClearEffects();
        SetEffectNeighbours(nullptr);
    }
    CEffectProbe(const CEffectProbe&) = delete;
    CEffectProbe& operator=(const CEffectProbe&) = delete;

    float GetEffectCullDistance() const override { return 1.0e6f; }

    static std::size_t Count() { return GetEffectManager()->GetInstances().size(); }
    static const CEffectInstance& Newest() { return *GetEffectManager()->GetInstances().back(); }
    // The direction the newest instance's particles leave in.
    static Vec3 Direction()
    {
        const ox::StandardEmitter* standard = Newest().GetEmitters().at(0)->GetStandard();
        return standard ? Vec3(standard->direction.x, standard->direction.y, standard->direction.z) : Vec3();
    }
    // The hit kind the table files the newest instance's effect under; -1 for none.
    static int NewestHitKind() { return HitKindOf(Newest().GetKey()); }
    // The velocity the newest instance was spawned with, as its sound carries it.
    static Vec3 Velocity() { return Newest().GetSounds().at(0)->vVelocity; }

private:
    static int HitKindOf(const std::string& name)
    {
        for (const SHitEffect& entry : GetEffectManager()->GetHitEffects()) {
            if (entry.name == name) {
                return entry.kind;
            }
        }
        return -1;
    }

    static int AddProbeRecords(lua_State*)
    {
        CEffectManager* effects = GetEffectManager();
        SParticleInfo* particles = effects->GetNewParticle();
        particles->iMaxPrts = 4;
        particles->iNumEmit = 1;
        particles->fEmitGap = 1.0f;
        particles->fPrtLife = 1.0f;
        particles->vDir = Vec3(0.0f, 1.0f, 0.0f);
        particles->cnsSize = Vec2(1.0f, 1.0f);
        particles->fEmitTime = 1.0f;
        effects->AddNewParticle(particles);
        SSoundInfo* sound = effects->GetNewSFX();
        sound->soundName = "probe.wav";
        sound->bLoops = true;
        effects->AddNewSound(sound);
        return 0;
    }
};

}  // namespace gd::test
