#pragma once
// Effects of one plain particle record each, defined through the effect manager as the effects
// scripts define theirs, without the scripts' classes: the effect's function is a C function of the
// script host, which must be initialised. A record emits two particles every 0.05 s for 0.2 s, each
// living 0.5 s.

#include "presentation/effects/effect_manager.h"
#include "script/scripting.h"

#include <lua.hpp>

namespace gd::test {

inline int AddPlainParticleRecord(lua_State*)
{
    CEffectManager* effects = GetEffectManager();
    SParticleInfo* info = effects->GetNewParticle();
    info->iMaxPrts = 16;
    info->iNumEmit = 2;
    info->fEmitGap = 0.05f;
    info->fPrtLife = 0.5f;
    info->fVel = 1.0f;
    info->vDir = Vec3(0.0f, 1.0f, 0.0f);
    info->cnsSize = Vec2(1.0f, 1.0f);
    info->cnsColour = SgdRGBA(255, 255, 255, 255);
    info->fEmitTime = 0.2f;
    effects->AddNewParticle(info);
    return 0;
}

inline void DefinePlainParticleEffect(const char* name)
{
    lua_register(GetScripting().m_pLuaState, name, &AddPlainParticleRecord);
    GetEffectManager()->CreateEffectInfo(name);
}

}  // namespace gd::test
