#pragma once

#include "base/vectors.h"
#include "presentation/effects/particle_info.h"

#include <string>

namespace gd {

// The effect manager's spawn requests, until the effect system itself is built: it draws nothing
// and keeps the last request and a count, so that callers can be checked.
class CEffectManager {
public:
    enum ESpawnKind {
        kSpawnNone,
        kSpawnEffect,               // SpawnEffect
        kSpawnEffectWithDirection,  // SpawnEffectWithDirection
        kSpawnHitEffect,            // SpawnHitEffect
    };

    struct SSpawnRequest {
        ESpawnKind kind = kSpawnNone;
        std::string name;
        Vec3 position;
        Vec3 velocity;
        Vec3 direction;
        unsigned char hitKind = 0;
    };

    // The named effect at the position.
    void SpawnEffect(const std::string& name, const Vec3& position, const Vec3& velocity);
    // The named effect turned to the direction.
    void SpawnEffectWithDirection(const std::string& name, const Vec3& position, const Vec3& velocity,
                                  const Vec3& direction);
    // A random impact effect of the hit kind (0, 1 or 2).
    void SpawnHitEffect(const Vec3& position, unsigned char hitKind, const Vec3& direction);

    // The particle record of the named effect; until the effects scripts define effects, every name
    // answers the one default record.
    const SParticleInfo& GetParticleInfo(const std::string& name) const;

    ~CEffectManager();

    const SSpawnRequest& LastRequest() const { return m_lastRequest; }
    int RequestCount() const { return m_requestCount; }

private:
    void Record(const SSpawnRequest& request);

    SParticleInfo m_defaultParticle;
    SSpawnRequest m_lastRequest;
    int m_requestCount = 0;
};

// The effect manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CEffectManager* GetEffectManager();

}  // namespace gd
