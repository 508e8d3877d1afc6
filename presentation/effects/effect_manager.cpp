/*
 * Spawns effects from the records the scripts defined, owns the live instances, and steps and
 * draws them together with the laser beams and flash models. A spawn goes through the finite and
 * cull checks and the lookup by name, then its parts are built, the instance is listed and only
 * then started. Each frame Update removes finished instances and steps the rest at a rate set by
 * their band, using frame times summed by CountFrame. LoadLaserBeams and ClearEffects bracket a
 * level; outside it the renderer pointers are null and the beam calls do nothing.
 */
#include "presentation/effects/effect_manager.h"

#include "base/engine_vectors.h"
#include "base/first_use_instance.h"
#include "engine/core/camera.h"
#include "engine/core/frame.h"
#include "platform/crt/random.h"
#include "presentation/audio/audio_system.h"
#include "presentation/audio/sound_instance.h"
#include "presentation/effects/depth_writes.h"
#include "presentation/effects/effect_neighbours.h"
#include "presentation/effects/laser_beam_renderer.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/model.h"

#include <algorithm>
#include <utility>

namespace gd {
namespace {

// A hit effect of another kind is drawn again this many times before the last draw is taken.
constexpr int kHitRedraws = 50;
constexpr std::int32_t kEffectSoundVolume = 192;

// The camera's place; the origin without a camera or frame.
Vec3 CameraPosition(const ox::Camera* camera)
{
    ox::Frame* frame = camera ? ox::CameraGetFrame(camera) : nullptr;
    return frame ? FromEngine(ox::FrameGetWorldMatrix(frame)->pos) : Vec3();
}

}  // namespace

CEffectManager::CEffectManager() = default;

CEffectManager::~CEffectManager()
{
    // Clears the first-use slot, so that a later lookup does not return the destroyed manager.
    CFirstUseInstance<CEffectManager>::Forget(this);
}

float RandomUnit()
{
    // Both values become floats before the division, which keeps the fraction; dividing by the
    // maximum itself makes 1 a possible result.
    return static_cast<float>(crt::Random()) / static_cast<float>(crt::kRandMax);
}

void CEffectManager::LoadLaserBeams()
{
    m_pLaser02 = std::make_unique<CLaserBeamRenderer>("Laser02.dds", true);
    m_pLaser = std::make_unique<CLaserBeamRenderer>("Laser.dds", false);
    m_pDroneLaser = std::make_unique<CLaserBeamRenderer>("dronelaser.dds", false);
    // Each level brings its own cull distance.
    ReadCullDistance();
}

void CEffectManager::ReadCullDistance()
{
    const float distance = GetEffectNeighbours().GetEffectCullDistance();
    // Kept squared so that IsCulled can compare without a square root: a distance of 200 is stored
    // as 40000.
    m_fCullDistanceSquared = distance * distance;
    m_bCullDistanceRead = true;
}

void CEffectManager::ClearEffects()
{
    // Destroying the instances releases their emitters and unregisters their sounds. Flash models
    // are not touched here; they leave through RemoveFlashModel.
    m_instances.clear();
    // Spawns before the next level's start take the cull distance in force then.
    m_bCullDistanceRead = false;
    // The loop goes over pointers to the members themselves, so reset empties the members and the
    // beam calls then see null.
    for (std::unique_ptr<CLaserBeamRenderer>* renderer : {&m_pLaser02, &m_pLaser, &m_pDroneLaser}) {
        if (*renderer) {
            (*renderer)->Clear();
            renderer->reset();
        }
    }
}

bool CEffectManager::IsCulled(const Vec3& position)
{
    if (!m_bCullDistanceRead) {
        ReadCullDistance();
    }
    const CAudioSystem* audio = CFirstUseInstance<CAudioSystem>::Find();
    const Vec3 listener = audio ? audio->GetListenerPosition() : Vec3();
    // A place exactly at the cull distance still spawns. Without an audio system the distance is
    // measured from the origin.
    return listener.DistanceSquared(position) > m_fCullDistanceSquared;
}

const SEffectInfo* CEffectManager::FindSpawnable(const std::string& name)
{
    const auto effect = m_effects.find(name);
    if (effect == m_effects.end()) {
        WarnOnce(name, "is not defined: nothing spawned");
        return nullptr;
    }
    // The pointer stays good when more effects are defined, since map entries do not move.
    return &effect->second;
}

void CEffectManager::BuildParts(CEffectInstance& instance, const std::string& name, const SEffectInfo& effect,
                                const Vec3& direction)
{
    // A null direction leaves the emitter with the one from its own record.
    const Vec3* turned = direction.IsZero() ? nullptr : &direction;
    // A record that cannot be built is skipped alone; the effect's other emitters, sounds and gibs
    // are still made.
    for (const SParticleInfo* particles : effect.particles) {
        if (IsBuildableParticleInfo(*particles)) {
            instance.AddEmitter(std::make_unique<CParticleEmitter>(*particles, turned));
        } else {
            WarnOnce(name, "has a particle record with a negative count or a number that is not finite: "
                           "no emitter for it");
        }
    }
    CAudioSystem* audio = CFirstUseInstance<CAudioSystem>::Find();
    // Sounds are added as live parts even without an audio system; UpdateParts then drops the
    // one-shots at their first update.
    for (const SSoundInfo* sound : effect.sounds) {
        auto played = std::make_unique<SSoundInstance>();
        if (audio) {
            audio->Add3DSample(sound->soundName, sound->bLoops, sound->minDist, sound->maxDist);
            audio->AttachSample(sound->soundName, played.get());
        }
        played->pEntity = instance.GetAttached();
        played->bOneShot = !sound->bLoops;
        played->iVolume = kEffectSoundVolume;
        instance.AddSound(std::move(played));
    }
    CEffectNeighbours& world = GetEffectNeighbours();
    for (const SGibInfo* gib : effect.gibs) {
        // Each offset lies between -0.5 and 0.5. Drawing them in separate statements fixes which
        // random number goes to which axis, which the order of constructor arguments would not.
        const float x = RandomUnit() - 0.5f;
        const float y = RandomUnit() - 0.5f;
        const float z = RandomUnit() - 0.5f;
        // Gibs are handed to the world and are not live parts, so an instance with nothing but
        // gibs is removed at the next Update.
        world.SpawnGib(*gib, instance.GetPosition() + Vec3(x, y, z), instance.GetAttached());
    }
}

void CEffectManager::SpawnEffect(const std::string& name, const Vec3& position, const Vec3& velocity)
{
    SpawnEffectWithDirection(name, position, velocity, Vec3());
}

void CEffectManager::SpawnEffectWithDirection(const std::string& name, const Vec3& position, const Vec3& velocity,
                                              const Vec3& direction)
{
    SpawnPending(nullptr, name, position, velocity, direction);
}

void CEffectManager::SpawnAttachedEffect(const std::string& name, CEntity* entity)
{
    if (!entity) {
        return;
    }
    const Vec3 position = GetEffectNeighbours().GetEntityPosition(*entity);
    // The instance is made before the checks in SpawnPending, which simply destroys it if the
    // spawn is refused.
    SpawnPending(std::make_unique<CEffectInstance>(name, position, entity), name, position, Vec3(), Vec3());
}

void CEffectManager::SpawnPending(std::unique_ptr<CEffectInstance> pending, const std::string& name,
                                  const Vec3& position, const Vec3& velocity, const Vec3& direction)
{
    // A place that is not finite is never "beyond the cull distance", and its gibs would reach the
    // physics.
    if (!position.IsFinite() || !velocity.IsFinite() || !direction.IsFinite() || IsCulled(position)) {
        return;
    }
    const SEffectInfo* effect = FindSpawnable(name);
    if (!effect) {
        return;
    }
    // Only an attached spawn brings its own instance; for the others one is made here, after the
    // checks have passed.
    if (!pending) {
        pending = std::make_unique<CEffectInstance>(name, position, nullptr);
    }
    BuildParts(*pending, name, *effect, direction);
    // The reference is taken before the move, which leaves pending null. It stays valid because
    // the list takes over the pointer and the instance itself does not move.
    CEffectInstance& spawned = *pending;
    m_instances.push_back(std::move(pending));
    // Place starts only parts that already exist, so it has to follow BuildParts.
    PositionInstance(spawned, position, velocity);
}

void CEffectManager::SpawnHitEffect(const Vec3& position, unsigned char hitKind, const Vec3& direction)
{
    if (m_hitEffects.empty()) {
        return;
    }
    const auto draw = [this] { return &m_hitEffects[static_cast<std::size_t>(crt::Random()) % m_hitEffects.size()]; };
    const SHitEffect* entry = draw();
    // Draws are made with replacement, so the same entry can come up again and a matching one can
    // be missed. With one match among ten entries, all 51 draws miss in about 0.5 percent of
    // calls.
    for (int redraw = 0; entry->kind != hitKind && redraw < kHitRedraws; ++redraw) {
        entry = draw();
    }
    // The copy keeps the name valid through the spawn even if the table changes meanwhile.
    const std::string name = entry->name;
    SpawnEffectWithDirection(name, position, Vec3(), direction);
}

void CEffectManager::DetachEntity(const CEntity* entity)
{
    for (const std::unique_ptr<CEffectInstance>& instance : m_instances) {
        // The instances stay listed, and Update removes them once their particles have finished. A
        // null entity matches the unattached ones, for which Detach does nothing.
        if (instance->GetAttached() == entity) {
            instance->Detach();
        }
    }
}

CEffectInstance* CEffectManager::FindInstance(const CEntity* entity, const std::string& name) const
{
    const auto found = std::find_if(m_instances.begin(), m_instances.end(), [&](const auto& instance) {
        // A null entity finds the oldest unattached instance of that name.
        return instance->GetAttached() == entity && instance->GetKey() == name;
    });
    return found != m_instances.end() ? found->get() : nullptr;
}

std::unique_ptr<CEffectInstance> CEffectManager::BuildDetachedInstance(const std::string& name, const Vec3& position,
                                                                       const Vec3& direction)
{
    if (!position.IsFinite() || !direction.IsFinite()) {
        return nullptr;
    }
    const SEffectInfo* effect = FindSpawnable(name);
    if (!effect) {
        return nullptr;
    }
    // The caller owns the result, starts it with PositionInstance and has to step it itself, since
    // Update walks only the listed instances. Its gibs are thrown as soon as it is built.
    auto instance = std::make_unique<CEffectInstance>(name, position, nullptr);
    BuildParts(*instance, name, *effect, direction);
    return instance;
}

void CEffectManager::PositionInstance(CEffectInstance& instance, const Vec3& position, const Vec3& velocity)
{
    instance.Place(position, velocity);
}

void CEffectManager::CountFrame(float dt)
{
    // Runs from 1 to 120 and then back to 1, as 120 % 120 + 1 is 1; zero is seen only before the
    // first frame.
    m_iFrameCounter = m_iFrameCounter % kFrameCycle + 1;
    // The ranges overlap, so the copy runs from the back; the oldest time drops out and slot 0
    // becomes free.
    std::copy_backward(m_frameTimes.begin(), m_frameTimes.end() - 1, m_frameTimes.end());
    m_frameTimes[0] = dt;
    float sum = 0.0f;
    for (std::size_t k = 0; k < m_frameTimes.size(); ++k) {
        sum += m_frameTimes[k];
        // Entry k covers the last k + 1 frames: times of 10, 20 and 30 ms, newest first, give sums
        // of 10, 30 and 60.
        m_frameSums[k] = sum;
    }
}

void CEffectManager::Update(float dt, const ox::Camera* camera)
{
    CountFrame(dt);
    const Vec3 cameraPosition = CameraPosition(camera);
    for (auto instance = m_instances.begin(); instance != m_instances.end();) {
        (*instance)->UpdateBand(cameraPosition);
        // Checked after UpdateBand, which may just have dropped the sounds of a dead entity, so an
        // instance emptied that way goes in the same frame. Parts that finish in the update below
        // are noticed here a frame later.
        if ((*instance)->GetLiveParts() <= 0) {
            instance = m_instances.erase(instance);
        } else {
            ++instance;
        }
    }
    for (const std::unique_ptr<CEffectInstance>& instance : m_instances) {
        const std::int32_t band = instance->GetBand();
        // Band 3 is stepped at counts 3, 6 and so on up to 120, then at 3 again. As 120 is a
        // multiple of 1 to 5, the spacing holds across the wrap.
        if (m_iFrameCounter % band == 0) {
            // Band 3 takes entry 2, the sum of three frame times, which makes up for the two
            // frames it sat out.
            instance->Update(m_frameSums[static_cast<std::size_t>(band - 1)]);
        }
    }
    for (CLaserBeamRenderer* renderer : {m_pLaser02.get(), m_pLaser.get(), m_pDroneLaser.get()}) {
        if (renderer) {
            // Beams have no bands and get the plain frame time every frame.
            renderer->Update(dt, camera);
        }
    }
}

void CEffectManager::Render()
{
    for (const std::unique_ptr<CEffectInstance>& instance : m_instances) {
        instance->Render();
    }
    if (!m_flashModels.empty()) {
        SetDepthWrites(false);
        for (CModel* model : m_flashModels) {
            model->Render();
        }
        // Depth writes are left on whatever they were before, so a caller that had them off must
        // turn them off again.
        SetDepthWrites(true);
    }
    for (CLaserBeamRenderer* renderer : {m_pLaser02.get(), m_pLaser.get(), m_pDroneLaser.get()}) {
        if (renderer) {
            renderer->Render();
        }
    }
}

void CEffectManager::AddFlashModel(CModel* model)
{
    // A second add of the same model is ignored, which keeps one AddToWorld for each
    // RemoveFromWorld. The list does not own the model: it must be removed before it is destroyed,
    // since Render calls every entry.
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

void CEffectManager::AddLaserBeam(const CEntity* shooter, const Vec3& start, float length)
{
    if (m_pLaser) {
        m_pLaser->AddBeam(start, length, shooter);
    }
}

void CEffectManager::AddLaser02Beam(const CEntity* shooter, const Vec3& start, float length)
{
    if (m_pLaser02) {
        m_pLaser02->AddBeam(start, length, shooter);
    }
}

void CEffectManager::AddDroneLaserBeam(const CEntity* shooter, const Vec3& start, float length)
{
    if (m_pDroneLaser) {
        m_pDroneLaser->AddBeam(start, length, shooter);
    }
}

void CEffectManager::ReleaseBeamOwner(const CEntity* shooter)
{
    // A shooter may have beams in more than one renderer, so each existing one is told.
    for (CLaserBeamRenderer* renderer : {m_pLaser.get(), m_pLaser02.get(), m_pDroneLaser.get()}) {
        if (renderer) {
            renderer->ReleaseOwner(shooter);
        }
    }
}

CParticleEmitter* StartEntityEmitter(const std::string& name, const Vec3& position)
{
    CEffectManager* effects = GetEffectManager();
    const SParticleInfo* info = effects ? effects->GetParticleInfo(name) : nullptr;
    if (!info) {
        return nullptr;
    }
    // The emitter is not listed with the manager; the caller owns the pointer and has to update
    // and free it.
    auto* emitter = new CParticleEmitter(*info);
    emitter->Start(position);
    return emitter;
}

void DetachFromEffects(const CEntity* entity)
{
    // Find, unlike Get, creates nothing, so an entity that goes away after the manager does not
    // bring a new one to life.
    if (CEffectManager* effects = CFirstUseInstance<CEffectManager>::Find()) {
        effects->DetachEntity(entity);
    }
}

CEffectManager* GetEffectManager()
{
    return CFirstUseInstance<CEffectManager>::Get();
}

}  // namespace gd
