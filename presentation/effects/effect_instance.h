#pragma once
// One live effect: the emitters and sounds spawned from an effect's records, at a place or following
// an entity, updated at a rate that falls with its distance from the camera. It lives while any of its
// emitters or sounds has not finished.

#include "base/vectors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gd {

class CEntity;
class CParticleEmitter;
struct SSoundInstance;

class CEffectInstance {
public:
    // Distance bands by squared camera distance: below 150, 300, 450 and 600 units give 1 to 4, the
    // rest 5. An instance of band k is updated every k-th frame.
    static constexpr std::int32_t kFarthestBand = 5;
    static std::int32_t BandOfDistanceSquared(float distanceSquared);

    CEffectInstance(std::string key, const Vec3& position, CEntity* attached);
    // Releases the emitters and unregisters and frees the sounds.
    ~CEffectInstance();
    CEffectInstance(const CEffectInstance&) = delete;
    CEffectInstance& operator=(const CEffectInstance&) = delete;

    // Takes over the emitter or sound as a live part.
    void AddEmitter(std::unique_ptr<CParticleEmitter> emitter);
    void AddSound(std::unique_ptr<SSoundInstance> sound);
    // Starts every emitter at the position; the sounds follow the attached entity, or stand at the
    // position with the velocity, and are registered.
    void Place(const Vec3& position, const Vec3& velocity);

    // Follows a living attached entity, lets go of a dead one (its sounds stop at once, its particles
    // finish), then takes the band of the distance from the camera.
    void UpdateBand(const Vec3& cameraPosition);
    // Advances the emitters and sounds by dt; finished ones are dropped.
    void Update(float dt);
    // Moves the instance to the position and updates it as one that follows an entity.
    void UpdateAt(float dt, const Vec3& position);
    // The attached entity is going away: the instance carries on as if it had died.
    void Detach();
    void Render();

    const std::string& GetKey() const { return m_key; }
    const Vec3& GetPosition() const { return m_vPosition; }
    CEntity* GetAttached() const { return m_pAttached; }
    std::int32_t GetBand() const { return m_iBand; }
    // Emitters plus sounds not yet finished.
    std::int32_t GetLiveParts() const { return m_iLiveParts; }
    const std::vector<std::unique_ptr<CParticleEmitter>>& GetEmitters() const { return m_emitters; }
    const std::vector<std::unique_ptr<SSoundInstance>>& GetSounds() const { return m_sounds; }

private:
    void LetGoOfEntity();
    void UpdateParts(float dt, bool following);
    void DropSound(std::size_t index);

    std::vector<std::unique_ptr<CParticleEmitter>> m_emitters;
    std::vector<std::unique_ptr<SSoundInstance>> m_sounds;
    CEntity* m_pAttached = nullptr;
    std::int32_t m_iLiveParts = 0;
    Vec3 m_vPosition;
    std::int32_t m_iBand = 1;
    std::string m_key;
};

}  // namespace gd
