#include "presentation/effects/effect_manager.h"

#include "base/first_use_instance.h"
#include "base/stand_in_calls.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/model.h"

#include <algorithm>

namespace gd {

CEffectManager::~CEffectManager()
{
    RecordStandInCall("CEffectManager::~CEffectManager");
    CFirstUseInstance<CEffectManager>::Forget(this);
}

void CEffectManager::Update(float, const ox::Camera*)
{
    ++m_updateCount;
}

void CEffectManager::Render()
{
    ++m_renderCount;
}

void CEffectManager::LoadLaserBeams()
{
    RecordStandInCall("CEffectManager::LoadLaserBeams");
}

void CEffectManager::ClearEffects()
{
    RecordStandInCall("CEffectManager::ClearEffects");
}

void CEffectManager::SpawnEffect(const std::string& name, const Vec3& position, const Vec3& velocity)
{
    Record({kSpawnEffect, name, position, velocity, Vec3(), 0, nullptr});
}

void CEffectManager::SpawnEffectWithDirection(const std::string& name, const Vec3& position, const Vec3& velocity,
                                              const Vec3& direction)
{
    Record({kSpawnEffectWithDirection, name, position, velocity, direction, 0, nullptr});
}

void CEffectManager::SpawnHitEffect(const Vec3& position, unsigned char hitKind, const Vec3& direction)
{
    Record({kSpawnHitEffect, std::string(), position, Vec3(), direction, hitKind, nullptr});
}

void CEffectManager::SpawnAttachedEffect(const std::string& name, const CEntity* entity)
{
    SSpawnRequest request;
    request.kind = kSpawnAttachedEffect;
    request.name = name;
    request.entity = entity;
    Record(request);
}

void CEffectManager::AddFlashModel(CModel* model)
{
    if (std::find(m_flashModels.begin(), m_flashModels.end(), model) == m_flashModels.end()) {
        m_flashModels.push_back(model);
        model->AddToWorld();
    }
}

void CEffectManager::RemoveFlashModel(CModel* model)
{
    const auto found = std::find(m_flashModels.begin(), m_flashModels.end(), model);
    if (found != m_flashModels.end()) {
        m_flashModels.erase(found);
        model->RemoveFromWorld();
    }
}

void CEffectManager::AddLaserBeam(const void* owner, const Vec3& start, float length)
{
    AddBeam(kBeamLaser, owner, start, length);
}

void CEffectManager::AddLaser02Beam(const void* owner, const Vec3& start, float length)
{
    AddBeam(kBeamLaser02, owner, start, length);
}

void CEffectManager::AddDroneLaserBeam(const void* owner, const Vec3& start, float length)
{
    AddBeam(kBeamDroneLaser, owner, start, length);
}

void CEffectManager::AddBeam(EBeamKind kind, const void* owner, const Vec3& start, float length)
{
    const auto found = std::find_if(m_beams.begin(), m_beams.end(),
                                    [&](const SBeam& beam) { return beam.kind == kind && beam.owner == owner; });
    if (found != m_beams.end()) {
        found->start = start;
        found->length = length;
    } else {
        m_beams.push_back({kind, owner, start, length});
    }
}

void CEffectManager::ReleaseBeamOwner(const void* owner)
{
    for (SBeam& beam : m_beams) {
        if (beam.owner == owner) {
            beam.owner = nullptr;
        }
    }
}

void CEffectManager::Record(const SSpawnRequest& request)
{
    m_lastRequest = request;
    ++m_requestCount;
}

CParticleEmitter* StartEntityEmitter(const std::string& name, const Vec3& position)
{
    CEffectManager* effects = GetEffectManager();
    const SParticleInfo* info = effects ? effects->GetParticleInfo(name) : nullptr;
    if (!info) {
        return nullptr;
    }
    auto* emitter = new CParticleEmitter(*info);
    emitter->Start(position);
    return emitter;
}

CEffectManager* GetEffectManager()
{
    return CFirstUseInstance<CEffectManager>::Get();
}

}  // namespace gd
