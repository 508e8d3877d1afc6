#pragma once
// The large explosion as the effects script defines it, without its sound and debris: a record of
// fire that adds its light and one of smoke that covers what lies behind it, through the effect
// manager as the script's function does. The script host must be initialised.

#include "presentation/effects/effect_manager.h"
#include "script/scripting.h"

#include <lua.hpp>

namespace gd::test {

inline constexpr const char* kLargeExplosion = "Effect_particle_exp03";

// One puff record of the texture as the script fills it; the caller sets what differs.
inline SParticleInfo* NewPuffRecord(const char* texture, std::int32_t destinationBlend)
{
    SParticleInfo* p = GetEffectManager()->GetNewParticle();
    p->sTextureName = texture;
    p->bAnimColour = true;
    p->bAnimSize = true;
    p->iSrcBlend = 5;
    p->iDstBlend = destinationBlend;
    p->iNumEmitBias = 2;
    p->fEmitGap = 0.05f;
    p->fEmitGapBias = 0.01f;
    p->fPrtLifeBias = 0.2f;
    p->fVelBias = 2.0f;
    p->vDir = Vec3(0.0f, 1.0f, 0.0f);
    p->vDirBias = Vec3(0.5f, 0.5f, 0.5f);
    p->cnsColour = SgdRGBA(255, 255, 255, 255);
    p->initColour = SgdRGBAFloat(255.0f, 255.0f, 255.0f, 255.0f);
    p->initColourBias = SgdRGBAFloat(25.5f, 25.5f, 25.5f, 0.0f);
    p->endColour = SgdRGBAFloat(76.5f, 76.5f, 76.5f, 0.0f);
    p->cnsSize = Vec2(1.0f, 1.0f);
    p->initSizeBias = Vec2(0.2f, 0.2f);
    p->endSizeBias = Vec2(0.5f, 0.5f);
    p->fEmitTime = 0.2f;
    return p;
}

inline int AddLargeExplosionRecords(lua_State*)
{
    constexpr float kSize = 2.0f;
    SParticleInfo* fire = NewPuffRecord("fire.dds", 2);
    fire->iMaxPrts = 30;
    fire->iNumEmit = 10;
    fire->fPrtLife = 0.6f;
    fire->fVel = 4.0f * kSize;
    fire->initSize = Vec2(kSize, kSize);
    fire->endSize = Vec2(3.0f * kSize, 3.0f * kSize);
    fire->initColour = SgdRGBAFloat(255.0f, 204.0f, 76.5f, 255.0f);
    fire->endColour = SgdRGBAFloat(153.0f, 25.5f, 0.0f, 0.0f);
    GetEffectManager()->AddNewParticle(fire);

    SParticleInfo* smoke = NewPuffRecord("smoke.dds", 6);
    smoke->iMaxPrts = 30;
    smoke->iNumEmit = 6;
    smoke->fPrtLife = 2.0f;
    smoke->fVel = 2.0f * kSize;
    smoke->fEmitTime = 0.5f;
    smoke->initSize = Vec2(kSize, kSize);
    smoke->endSize = Vec2(4.0f * kSize, 4.0f * kSize);
    smoke->vForce = Vec3(0.0f, 2.0f, 0.0f);
    GetEffectManager()->AddNewParticle(smoke);
    return 0;
}

inline void DefineLargeExplosion()
{
    lua_register(GetScripting().m_pLuaState, kLargeExplosion, &AddLargeExplosionRecords);
    GetEffectManager()->CreateEffectInfo(kLargeExplosion);
}

}  // namespace gd::test
