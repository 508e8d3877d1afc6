#pragma once

#include "base/vectors.h"
#include "presentation/effects/effect_records.h"
#include "presentation/effects/particle_info.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ox {
struct Camera;
}

namespace gd {

class CEntity;
class CModel;
class CParticleEmitter;

// The effects as the effects scripts define them, and their spawning. The definition side is the
// manager's own (effect_definitions.cpp); the spawn side stands in until the effect system itself is
// built: it draws nothing and keeps the last request and a count, so that callers can be checked.
class CEffectManager {
public:
    enum ESpawnKind {
        kSpawnNone,
        kSpawnEffect,               // SpawnEffect
        kSpawnEffectWithDirection,  // SpawnEffectWithDirection
        kSpawnHitEffect,            // SpawnHitEffect
        kSpawnAttachedEffect,       // SpawnAttachedEffect
    };

    // The fading beams of the laser renderers: "Laser.dds", "Laser02.dds" and "dronelaser.dds".
    enum EBeamKind {
        kBeamLaser,
        kBeamLaser02,
        kBeamDroneLaser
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
    void AddDroneLaserBeam(const void* owner, const Vec3& start, float length);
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

    // Fresh, zeroed records for the effects scripts to fill. The manager keeps every record it hands
    // out, added to an effect or not, until it is destroyed.
    SParticleInfo* GetNewParticle();
    SSoundInfo* GetNewSFX();
    SGibInfo* GetNewGib();
    // Appends the record to the effect being defined. Outside a definition there is no effect to
    // add to: the call is refused with a warning, as is a missing record.
    void AddNewParticle(SParticleInfo* info);
    void AddNewSound(SSoundInfo* info);
    void AddNewGib(SGibInfo* info);
    // Defines the effect once per name: its records are what the script function of that name adds
    // while it runs. A failing script function ends the program, as every failed script call does.
    void CreateEffectInfo(std::string name);
    // Enters the effect in the hit-effect table under the kind, then defines it.
    void AddHitEffect(std::string name, unsigned char kind);

    // Every defined effect by name; the level preloads their textures and gib models.
    const std::map<std::string, SEffectInfo>& GetEffectMap() const { return m_effects; }
    const std::vector<SHitEffect>& GetHitEffects() const { return m_hitEffects; }
    // The first particle record of the named effect, for an entity's own emitter; null (with one
    // warning per name) when the effect is not defined, has no particle record or one that cannot make
    // an emitter.
    const SParticleInfo* GetParticleInfo(const std::string& name);

    ~CEffectManager();

    const SSpawnRequest& LastRequest() const { return m_lastRequest; }
    int RequestCount() const { return m_requestCount; }
    const std::vector<CModel*>& FlashModels() const { return m_flashModels; }
    const std::vector<SBeam>& Beams() const { return m_beams; }

private:
    // Reports the effect's problem the first time the name meets one.
    void WarnOnce(const std::string& name, const char* problem);
    void Record(const SSpawnRequest& request);
    void AddBeam(EBeamKind kind, const void* owner, const Vec3& start, float length);

    // Appends the record to a list of the effect being defined, or refuses it with a warning.
    template <class Info> void AddToDefinition(std::vector<Info*> SEffectInfo::*list, Info* info, const char* method);

    std::map<std::string, SEffectInfo> m_effects;
    std::vector<SHitEffect> m_hitEffects;
    SEffectInfo* m_pDefining = nullptr;  // only while an effect's script function runs
    std::vector<std::unique_ptr<SParticleInfo>> m_particleInfos;
    std::vector<std::unique_ptr<SSoundInfo>> m_soundInfos;
    std::vector<std::unique_ptr<SGibInfo>> m_gibInfos;
    std::set<std::string> m_warnedNames;  // effects already reported as unusable
    SSpawnRequest m_lastRequest;
    int m_requestCount = 0;
    int m_updateCount = 0;
    int m_renderCount = 0;
    std::vector<CModel*> m_flashModels;
    std::vector<SBeam> m_beams;
};

// A started emitter of the named effect's first particle record at the position, for an entity to keep
// and move; null when the effect manager or a usable record is missing.
CParticleEmitter* StartEntityEmitter(const std::string& name, const Vec3& position);

// The effect manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CEffectManager* GetEffectManager();

}  // namespace gd
