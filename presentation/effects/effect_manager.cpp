#include "presentation/effects/effect_manager.h"

#include "base/first_use_instance.h"
#include "base/stand_in_calls.h"

namespace gd {

CEffectManager::~CEffectManager()
{
    RecordStandInCall("CEffectManager::~CEffectManager");
    CFirstUseInstance<CEffectManager>::Forget(this);
}

void CEffectManager::SpawnEffect(const std::string& name, const Vec3& position, const Vec3& velocity)
{
    Record({kSpawnEffect, name, position, velocity, Vec3(), 0});
}

void CEffectManager::SpawnEffectWithDirection(const std::string& name, const Vec3& position, const Vec3& velocity,
                                              const Vec3& direction)
{
    Record({kSpawnEffectWithDirection, name, position, velocity, direction, 0});
}

void CEffectManager::SpawnHitEffect(const Vec3& position, unsigned char hitKind, const Vec3& direction)
{
    Record({kSpawnHitEffect, std::string(), position, Vec3(), direction, hitKind});
}

const SParticleInfo& CEffectManager::GetParticleInfo(const std::string& /*name*/) const
{
    return m_defaultParticle;
}

void CEffectManager::Record(const SSpawnRequest& request)
{
    m_lastRequest = request;
    ++m_requestCount;
}

CEffectManager* GetEffectManager()
{
    return CFirstUseInstance<CEffectManager>::Get();
}

}  // namespace gd
