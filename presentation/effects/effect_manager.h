#pragma once

#include "base/vectors.h"
#include "presentation/effects/effect_instance.h"
#include "presentation/effects/effect_records.h"
#include "presentation/effects/particle_info.h"

#include <array>
#include <cstdint>
#include <list>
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
class CLaserBeamRenderer;

// The effects as the effects scripts define them, and their live instances. The definition side is
// effect_definitions.cpp; spawning, updating and drawing the instances, the laser beams and the flash
// models is effect_manager.cpp.
class CEffectManager {
public:
    // Frames counted 1 to 120, a multiple of every distance band.
    static constexpr std::int32_t kFrameCycle = 120;

    // The named effect at the position.
    void SpawnEffect(const std::string& name, const Vec3& position, const Vec3& velocity);
    // The named effect; a non-zero direction replaces its emitters' own. Nothing is spawned for a name
    // without an effect (one warning per name), for a place, velocity or direction that is not finite,
    // or beyond the level's cull distance from the listener.
    void SpawnEffectWithDirection(const std::string& name, const Vec3& position, const Vec3& velocity,
                                  const Vec3& direction);
    // A random effect of the hit-effect table of the kind, still; with no entry of the kind the 51st
    // drawn entry is taken, with an empty table nothing.
    void SpawnHitEffect(const Vec3& position, unsigned char hitKind, const Vec3& direction);
    // The named effect following the entity until it dies.
    void SpawnAttachedEffect(const std::string& name, CEntity* entity);
    // The entity is going away: its effects carry on as if it had died.
    void DetachEntity(const CEntity* entity);

    // The flash models drawn with the effects; the model enters the world with its place in the list.
    void AddFlashModel(CModel* model);
    void RemoveFlashModel(CModel* model);
    // Adds or refreshes the shooter's beam of the "Laser.dds", "Laser02.dds" or "dronelaser.dds"
    // renderer.
    void AddLaserBeam(const CEntity* shooter, const Vec3& start, float length);
    void AddLaser02Beam(const CEntity* shooter, const Vec3& start, float length);
    void AddDroneLaserBeam(const CEntity* shooter, const Vec3& start, float length);
    // The shooter's beams lose their owner and fade out.
    void ReleaseBeamOwner(const CEntity* shooter);

    // Once a frame: instances are reaped and banded by their distance from the camera, then updated
    // at their band's rate with the frame times since their last update; the beams follow.
    void Update(float dt, const ox::Camera* camera);
    // The instances' particles, the flash models without depth writes, then the beams.
    void Render();
    // The level's start: the laser renderers, and the level's cull distance.
    void LoadLaserBeams();
    // The level's end: every instance and the laser renderers go; the effects stay defined.
    void ClearEffects();

    // The first live instance following the entity with the key, or null.
    CEffectInstance* FindInstance(const CEntity* entity, const std::string& name) const;
    // An instance of the named effect as a spawn builds it, neither culled nor listed; null for a name
    // without an effect or a position or direction that is not finite.
    std::unique_ptr<CEffectInstance> BuildDetachedInstance(const std::string& name, const Vec3& position,
                                                           const Vec3& direction);
    // Starts the instance's emitters and sounds at the position, as a spawn does.
    static void PositionInstance(CEffectInstance& instance, const Vec3& position, const Vec3& velocity);

    const std::list<std::unique_ptr<CEffectInstance>>& GetInstances() const { return m_instances; }
    // Null outside a level.
    CLaserBeamRenderer* GetLaserRenderer() const { return m_pLaser.get(); }
    CLaserBeamRenderer* GetLaser02Renderer() const { return m_pLaser02.get(); }
    CLaserBeamRenderer* GetDroneLaserRenderer() const { return m_pDroneLaser.get(); }
    const std::vector<CModel*>& FlashModels() const { return m_flashModels; }
    std::int32_t GetFrameCounter() const { return m_iFrameCounter; }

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

    // Out of line: the laser renderers are complete only there.
    CEffectManager();
    ~CEffectManager();

private:
    // Reports the effect's problem the first time the name meets one.
    void WarnOnce(const std::string& name, const std::string& problem);
    // The named effect's records; null, with a warning, for a name without an effect.
    const SEffectInfo* FindSpawnable(const std::string& name);
    // Fills the instance from the records: emitters, sounds, and the gibs thrown on the way.
    void BuildParts(CEffectInstance& instance, const std::string& name, const SEffectInfo& effect,
                    const Vec3& direction);
    void SpawnPending(std::unique_ptr<CEffectInstance> pending, const std::string& name, const Vec3& position,
                      const Vec3& velocity, const Vec3& direction);
    bool IsCulled(const Vec3& position);
    void ReadCullDistance();
    // Advances the frame counter and the sums of the last one to five frame times.
    void CountFrame(float dt);

    // Appends the record to a list of the effect being defined, or refuses it with a warning.
    template <class Info> void AddToDefinition(std::vector<Info*> SEffectInfo::*list, Info* info, const char* method);

    std::map<std::string, SEffectInfo> m_effects;
    std::vector<SHitEffect> m_hitEffects;
    SEffectInfo* m_pDefining = nullptr;  // only while an effect's script function runs
    std::vector<std::unique_ptr<SParticleInfo>> m_particleInfos;
    std::vector<std::unique_ptr<SSoundInfo>> m_soundInfos;
    std::vector<std::unique_ptr<SGibInfo>> m_gibInfos;
    std::set<std::string> m_warnedNames;                      // effects already reported as unusable
    std::list<std::unique_ptr<CEffectInstance>> m_instances;  // oldest first
    std::vector<CModel*> m_flashModels;
    std::unique_ptr<CLaserBeamRenderer> m_pLaser02;
    std::unique_ptr<CLaserBeamRenderer> m_pLaser;
    std::unique_ptr<CLaserBeamRenderer> m_pDroneLaser;
    // The frame times of the last five frames, newest first, and their running sums.
    std::array<float, 5> m_frameTimes{};
    std::array<float, 5> m_frameSums{};
    std::int32_t m_iFrameCounter = 0;
    float m_fCullDistanceSquared = 0.0f;
    bool m_bCullDistanceRead = false;
};

// A started emitter of the named effect's first particle record at the position, for an entity to keep
// and move; null when the effect manager or a usable record is missing.
CParticleEmitter* StartEntityEmitter(const std::string& name, const Vec3& position);

// The entity is going away: the running effect manager's effects that follow it carry on as if it had
// died. Makes no manager.
void DetachFromEffects(const CEntity* entity);

// A random number in [0, 1], from the game's generator.
float RandomUnit();

// The effect manager, made on first use (null when it cannot be allocated); the game deletes it at
// shut-down, after which the next call makes a new one.
CEffectManager* GetEffectManager();

}  // namespace gd
