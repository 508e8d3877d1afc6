#pragma once

#include "base/vectors.h"
#include "presentation/effects/particle_info.h"

#include <string>
#include <vector>

namespace ox {
struct Camera;
}

namespace gd {

class CEntity;
class CModel;

// The effect manager's spawn requests, until the effect system itself is built: it draws nothing
// and keeps the last request and a count, so that callers can be checked.
class CEffectManager {
public:
    enum ESpawnKind {
        kSpawnNone,
        kSpawnEffect,               // SpawnEffect
        kSpawnEffectWithDirection,  // SpawnEffectWithDirection
        kSpawnHitEffect,            // SpawnHitEffect
        kSpawnAttachedEffect,       // SpawnAttachedEffect
    };

    // The fading beams of the laser renderers: "Laser.dds" and "Laser02.dds".
    enum EBeamKind {
        kBeamLaser,
        kBeamLaser02
    };
    struct SBeam {
        EBeamKind kind = kBeamLaser;
        const void* owner = nullptr;  // null once released
        Vec3 start;
        float length = 0.0f;
    };

    struct SSpawnRequest {
        ESpawnKind kind = kSpawnNone;
        std::string name;
        Vec3 position;
        Vec3 velocity;
        Vec3 direction;
        unsigned char hitKind = 0;
        const CEntity* entity = nullptr;  // the entity an attached effect follows
    };

    // The named effect at the position.
    void SpawnEffect(const std::string& name, const Vec3& position, const Vec3& velocity);
    // The named effect turned to the direction.
    void SpawnEffectWithDirection(const std::string& name, const Vec3& position, const Vec3& velocity,
                                  const Vec3& direction);
    // A random impact effect of the hit kind (0, 1 or 2).
    void SpawnHitEffect(const Vec3& position, unsigned char hitKind, const Vec3& direction);
    // The named effect following the entity until it dies.
    void SpawnAttachedEffect(const std::string& name, const CEntity* entity);

    // The flash models drawn with the effects; the model enters the world with its place in the list.
    void AddFlashModel(CModel* model);
    void RemoveFlashModel(CModel* model);
    // Adds or refreshes the owner's beam of that kind.
    void AddLaserBeam(const void* owner, const Vec3& start, float length);
    void AddLaser02Beam(const void* owner, const Vec3& start, float length);
    // The owner's beams lose their owner and fade out.
    void ReleaseBeamOwner(const void* owner);

    // Stand-ins until the effects issue of the next wave moves and draws effects: the per-frame calls
    // are counted, the level's load and clear recorded.
    void Update(float dt, const ox::Camera* camera);
    void Render();
    void LoadLaserBeams();
    void ClearEffects();
    int UpdateCount() const { return m_updateCount; }
    int RenderCount() const { return m_renderCount; }

    // The particle record of the named effect; until the effects scripts define effects, every name
    // answers the one default record.
    const SParticleInfo& GetParticleInfo(const std::string& name) const;

    ~CEffectManager();

    const SSpawnRequest& LastRequest() const { return m_lastRequest; }
    int RequestCount() const { return m_requestCount; }
    const std::vector<CModel*>& FlashModels() const { return m_flashModels; }
    const std::vector<SBeam>& Beams() const { return m_beams; }

private:
    void Record(const SSpawnRequest& request);
    void AddBeam(EBeamKind kind, const void* owner, const Vec3& start, float length);

    SParticleInfo m_defaultParticle;
    SSpawnRequest m_lastRequest;
    int m_requestCount = 0;
    int m_updateCount = 0;
    int m_renderCount = 0;
    std::vector<CModel*> m_flashModels;
    std::vector<SBeam> m_beams;
};

// The effect manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CEffectManager* GetEffectManager();

}  // namespace gd
