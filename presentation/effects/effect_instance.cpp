/*
 * Runs one live effect from its first start to the end of its last part. Emitters and sounds are
 * added first, Place starts them together, and from then on UpdateBand has to come before Update,
 * because it refreshes the position and lets go of a dead entity that UpdateParts would otherwise
 * still query. m_iLiveParts rises with each part added and falls with each one dropped, so zero
 * tells the owner that the instance can go. Sounds are registered with the audio system by raw
 * pointer and are therefore unregistered before they are freed.
 */
#include "presentation/effects/effect_instance.h"

#include "base/first_use_instance.h"
#include "presentation/audio/audio_system.h"
#include "presentation/audio/sound_instance.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/effects/particle_emitter.h"

#include <utility>

namespace gd {
namespace {

constexpr float kBandLimitsSquared[] = {150.0f * 150.0f, 300.0f * 300.0f, 450.0f * 450.0f, 600.0f * 600.0f};

// The running audio system; an instance outliving it (at shut-down) must not make a new one.
CAudioSystem* RunningAudio()
{
    return CFirstUseInstance<CAudioSystem>::Find();
}

}  // namespace

std::int32_t CEffectInstance::BandOfDistanceSquared(float distanceSquared)
{
    // A distance of 200 squares to 40000, which is not below 22500 but is below 90000, so the band
    // is 2. The comparison is strict: exactly 150 units already falls in band 2.
    std::int32_t band = 1;
    for (const float limit : kBandLimitsSquared) {
        if (distanceSquared < limit) {
            return band;
        }
        ++band;
    }
    return kFarthestBand;
}

CEffectInstance::CEffectInstance(std::string key, const Vec3& position, CEntity* attached)
    : m_pAttached(attached), m_vPosition(position), m_key(std::move(key))
{
}

CEffectInstance::~CEffectInstance()
{
    CAudioSystem* audio = RunningAudio();
    // This has to happen in the destructor's body, since the vector frees the sounds right after
    // it.
    for (const std::unique_ptr<SSoundInstance>& sound : m_sounds) {
        if (audio) {
            audio->UnregisterSound(sound.get());
        }
    }
    for (const std::unique_ptr<CParticleEmitter>& emitter : m_emitters) {
        emitter->Release();
    }
}

void CEffectInstance::AddEmitter(std::unique_ptr<CParticleEmitter> emitter)
{
    m_emitters.push_back(std::move(emitter));
    ++m_iLiveParts;
}

void CEffectInstance::AddSound(std::unique_ptr<SSoundInstance> sound)
{
    m_sounds.push_back(std::move(sound));
    ++m_iLiveParts;
}

void CEffectInstance::Place(const Vec3& position, const Vec3& velocity)
{
    for (const std::unique_ptr<CParticleEmitter>& emitter : m_emitters) {
        emitter->Start(position);
    }
    CAudioSystem* audio = RunningAudio();
    for (const std::unique_ptr<SSoundInstance>& sound : m_sounds) {
        sound->pEntity = m_pAttached;
        // With an entity the position is left alone here, as UpdateParts copies the entity's own
        // into the sound at each update.
        if (!m_pAttached) {
            sound->vPosition = position;
        }
        sound->vVelocity = velocity;
        if (audio) {
            audio->RegisterSound(sound.get());
        }
    }
}

void CEffectInstance::UpdateBand(const Vec3& cameraPosition)
{
    if (m_pAttached) {
        const CEffectNeighbours& world = GetEffectNeighbours();
        if (world.IsEntityAlive(*m_pAttached)) {
            const float distance = world.GetEntityCameraDistanceSquared(*m_pAttached);
            for (const std::unique_ptr<SSoundInstance>& sound : m_sounds) {
                sound->fDistance = distance;
            }
            m_vPosition = world.GetEntityPosition(*m_pAttached);
        } else {
            // m_vPosition keeps the last place read from the entity, and the band below is
            // measured from there.
            LetGoOfEntity();
        }
    }
    m_iBand = BandOfDistanceSquared(cameraPosition.DistanceSquared(m_vPosition));
}

void CEffectInstance::Detach()
{
    if (m_pAttached) {
        LetGoOfEntity();
    }
}

void CEffectInstance::LetGoOfEntity()
{
    m_pAttached = nullptr;
    // The emitters stay in the list as live parts; with no entity left, UpdateParts calls their
    // plain Update until each reports that it has finished.
    for (const std::unique_ptr<CParticleEmitter>& emitter : m_emitters) {
        emitter->StopEmitting();
    }
    // Dropping from the back keeps the index valid and moves no other sound; DropSound keeps the
    // part count right.
    while (!m_sounds.empty()) {
        m_sounds.back()->pEntity = nullptr;
        DropSound(m_sounds.size() - 1);
    }
}

void CEffectInstance::DropSound(std::size_t index)
{
    if (CAudioSystem* audio = RunningAudio()) {
        audio->UnregisterSound(m_sounds[index].get());
    }
    m_sounds.erase(m_sounds.begin() + static_cast<std::ptrdiff_t>(index));
    --m_iLiveParts;
}

void CEffectInstance::Update(float dt)
{
    UpdateParts(dt, m_pAttached != nullptr);
}

// Counts as following even without an entity, so the emitters move along with the position given
// here.
void CEffectInstance::UpdateAt(float dt, const Vec3& position)
{
    m_vPosition = position;
    UpdateParts(dt, true);
}

void CEffectInstance::UpdateParts(float dt, bool following)
{
    for (std::size_t i = 0; i < m_emitters.size();) {
        CParticleEmitter& emitter = *m_emitters[i];
        const bool alive = following ? emitter.MoveAndUpdate(m_vPosition, dt) : emitter.Update(dt);
        if (alive) {
            ++i;
            continue;
        }
        // After the erase the next emitter sits at index i, so i is not advanced.
        emitter.Release();
        m_emitters.erase(m_emitters.begin() + static_cast<std::ptrdiff_t>(i));
        --m_iLiveParts;
    }
    CAudioSystem* audio = RunningAudio();
    const CEffectNeighbours* world = m_pAttached ? &GetEffectNeighbours() : nullptr;
    for (std::size_t i = 0; i < m_sounds.size();) {
        SSoundInstance& sound = *m_sounds[i];
        if (world) {
            sound.vVelocity = world->GetEntityVelocity(*m_pAttached);
            sound.vPosition = world->GetEntityPosition(*m_pAttached);
        }
        // A looping sound keeps the part count above zero, so its instance lasts until the entity
        // is let go or the instance is destroyed.
        if (!sound.bOneShot) {
            // Looping sounds end only with their instance; one out of range is offered again.
            if (audio && !sound.bRegistered) {
                audio->RegisterSound(&sound);
            }
            ++i;
        } else if (audio && audio->IsSoundListed(&sound)) {
            ++i;
        } else {
            // A one-shot ends once the audio system no longer lists it, or at the first update
            // when no audio system runs.
            DropSound(i);
        }
    }
}

void CEffectInstance::Render()
{
    for (const std::unique_ptr<CParticleEmitter>& emitter : m_emitters) {
        emitter->Render();
    }
}

}  // namespace gd
