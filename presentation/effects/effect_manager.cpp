#include "presentation/effects/effect_manager.h"

namespace gd {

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

void CEffectManager::Record(const SSpawnRequest& request)
{
    m_lastRequest = request;
    ++m_requestCount;
}

CEffectManager* GetEffectManager()
{
    static CEffectManager manager;
    return &manager;
}

}  // namespace gd
