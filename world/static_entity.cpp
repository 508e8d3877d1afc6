/*
 * Turns weapon hits and blasts into health loss and visible effects, and keeps an entity's model,
 * sound and direction vectors in step with it. A hit runs from its effect index through the weapon
 * effects table to an armour percentage, and ShowImpact both spawns the visuals and decides
 * whether that percentage applies. Health falls only under network authority, while effects, the
 * OnDamaged hook and camera shake run without it. A hit or blast that empties health just stores
 * zero here; OnDestroyed is called from SetHealth alone.
 */
#include "world/static_entity.h"

#include "engine/core/frame.h"
#include "physics/spatial_helpers.h"
#include "presentation/audio/audio_system.h"
#include "presentation/cameras/camera_manager.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/models/model.h"
#include "world/road_warrior.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <cmath>

namespace gd {

namespace {

// Distance along the given direction: a hit at y 3 with direction (0, 1, 0) shows its effect at y
// 3.2.
constexpr float kImpactLift = 0.2f;
// The division of the percentage by 100 is folded in: 100 percent of a blast of 300 costs 100 *
// 300 / 600 = 50 health.
constexpr float kBlastScale = 1.0f / 600.0f;
constexpr float kShakePerDamage = 0.001f;

// A material outside these three shows nothing for effect types 0 to 5, yet its damage is still
// scaled.
enum EMaterial : std::int32_t {
    kMaterialDirt = 0,
    kMaterialMetal = 1,
    kMaterialOther = 2
};

const Vec3 kWorldUp(0.0f, 1.0f, 0.0f);

// The impact of a weapon effect on a material; false for a type that shows nothing and scales no damage.
bool ShowImpact(std::int32_t effectType, std::int32_t material, const Vec3& hitPosition, const Vec3& impact,
                const Vec3& direction)
{
    // Each case tests the manager itself instead of returning early, so the result, and with it
    // the damage, is the same where no effect manager exists.
    CEffectManager* effects = GetEffectManager();
    const Vec3 still;
    switch (effectType) {
    case 0:
    case 1:
    case 2:
        if (effects && material == kMaterialDirt) {
            effects->SpawnHitEffect(impact, 0, direction);
        } else if (effects && material == kMaterialMetal) {
            // Metal sends its effect straight up, whatever the direction of the hit.
            effects->SpawnHitEffect(impact, 1, kWorldUp);
        } else if (effects && material == kMaterialOther) {
            effects->SpawnHitEffect(impact, 2, direction);
        }
        return true;
    case 3:
    case 4:
        if (effects && (material == kMaterialDirt || material == kMaterialOther)) {
            effects->SpawnEffect("Effect_particle_laserdirt01", impact, still);
        } else if (effects && material == kMaterialMetal) {
            effects->SpawnEffect("Effect_particle_lasermetal01", impact, still);
        }
        return true;
    case 5:
        if (effects && material == kMaterialDirt) {
            effects->SpawnEffectWithDirection("Effect_particle_exp03", impact, still, direction);
        } else if (effects && material == kMaterialMetal) {
            effects->SpawnEffect("Effect_particle_exp01", impact, still);
        } else if (effects && material == kMaterialOther) {
            // At the hit itself, not lifted off the surface.
            effects->SpawnEffectWithDirection("Effect_particle_exp02", hitPosition, still, direction);
        }
        return true;
    case 6:
        if (effects) {
            effects->SpawnEffect("Effect_particle_exp04", impact, still);
        }
        return true;
    default:
        // TakeHit then applies the effect's full damage without the armour percentage.
        return false;
    }
}

std::uint8_t LowByte(std::int32_t value)
{
    // Keeps a table index within 0..255 for any input: 257 becomes 1 and -1 becomes 255.
    return static_cast<std::uint8_t>(value & 0xff);
}

}  // namespace

CStaticEntity::CStaticEntity()
{
    // The collision record leads back to this object by address, so geoms must not use it once the
    // entity is gone.
    geomData.owner = this;
}

CStaticEntity::~CStaticEntity()
{
    DetachFromEffects(this);
    if (sound) {
        CAudioSystem* audio = GetAudioSystem();
        // Registration is left to whoever attached the sound, so it may never have happened. Where
        // it did, it must be undone before the delete, or the audio system would keep a dangling
        // pointer.
        if (audio && sound->bRegistered) {
            audio->UnregisterSound(sound);
        }
        delete sound;
    }
}

bool CStaticEntity::AttachEntitySound(const std::string& sample, std::int32_t volume)
{
    CAudioSystem* audio = GetAudioSystem();
    if (!audio || sample.empty()) {
        return false;
    }
    // Owned by the entity from here on and freed in its destructor.
    sound = new SSoundInstance();
    audio->AttachSample(sample, sound);
    sound->pEntity = this;
    sound->iVolume = volume;
    return true;
}

bool CStaticEntity::HandleMessage(const SMessage& message)
{
    // Untyped: the sender of the detail and shadow messages must pass an SViewPoint, since the
    // casts below cannot check it.
    const void* object = message.ObjectArgument();
    switch (message.iId) {
    case kMsgLevelOfDetail:
        if (object) {
            UpdateLod(*static_cast<const SViewPoint*>(object));
        }
        // True means that the id belongs here, even when a missing argument or model left nothing
        // to do.
        return true;
    case kMsgShadows:
        if (model && object) {
            const auto& camera = *static_cast<const SViewPoint*>(object);
            model->UpdateShadow(camera.position, camera.direction);
        }
        return true;
    case kMsgModelPass:
        if (model) {
            model->RenderShadow();
        }
        return true;
    default:
        return false;
    }
}

void CStaticEntity::UpdateLod(const SViewPoint& camera)
{
    // Stored before the test below, so it stays current for dead entities and those without a
    // model. It is squared: 30 units away reads 900.
    cameraDistanceSquared = camera.position.DistanceSquared(position);
    if (alive && model) {
        model->UpdateLod(cameraDistanceSquared);
    }
}

void CStaticEntity::SetHealth(float h)
{
    // Received health from the peers: a value that is not a number would never read as destroyed.
    if (!std::isfinite(h)) {
        return;
    }
    health = h;
    // Nothing here remembers an earlier call, so each received value at or below zero calls
    // OnDestroyed again; overrides must bear repeats.
    if (damageable && h <= 0.0f) {
        OnDestroyed();
    }
}

void CStaticEntity::TakeHit(const Vec3& hitPosition, std::int32_t effectIndex, CEntity* /*source*/,
                            const Vec3& direction)
{
    const CWorldDefinitions& definitions = GetWorldDefinitions();
    // The index comes from the network and the weapons' scripts; outside the table there is no effect.
    if (effectIndex < 0 || effectIndex >= CWorldDefinitions::kWeaponEffectSlots) {
        return;
    }
    const SWeaponEffect effect = definitions.weaponEffects[static_cast<std::size_t>(effectIndex)];
    const float percent = definitions.GetDamagePercent(LowByte(effect.damageType), LowByte(armourType));
    const Vec3 impact = hitPosition + direction * kImpactLift;
    const bool scaled = ShowImpact(effect.effectType, geomData.material, hitPosition, impact, direction);
    // At 50 percent, an effect of 40 damage costs 20 health.
    const float damage = scaled ? percent * 0.01f * effect.fDamage : effect.fDamage;
    // Without authority the hit ends in visuals only, and the new health arrives through
    // SetHealth.
    if (GetWorldNetwork().IsAuthority() && alive && damageable) {
        healthChanged = true;
        health -= damage;
        if (health <= 0.0f) {
            health = 0.0f;
        }
    }
    // Reached without authority too, and for entities that cannot be damaged; a hit that leaves no
    // health skips it.
    if (health > 0.0f) {
        OnDamaged();
    }
}

void CStaticEntity::TakeBlastDamage(float amount)
{
    const float percent =
        GetWorldDefinitions().GetEffectDamagePercent(CWorldDefinitions::kBlastEffect, LowByte(armourType));
    const float damage = percent * amount * kBlastScale;
    if (GetWorldNetwork().IsAuthority() && alive && damageable) {
        healthChanged = true;
        health -= damage;
        if (health <= 0.0f) {
            health = 0.0f;
        }
    }
    const CWorldEntity* world = GetWorld();
    CCameraManager* cameras = GetCameraManager();
    // The shake follows the computed damage, not the health lost, so a player without authority
    // feels the blast as well. 50 damage shakes by 0.05.
    if (world && cameras && world->localVehicle && static_cast<const CStaticEntity*>(world->localVehicle) == this) {
        cameras->ShakeCurrentView(damage * kShakePerDamage);
    }
}

bool CStaticEntity::CreateModel(const std::string& modelName)
{
    if (modelName.empty()) {
        return false;
    }
    if (model) {
        // The old model is deleted, so one lent through ShowModel must not be current here while
        // its keeper still needs it.
        model->RemoveFromWorld();
        delete model;
    }
    model = new CModel();
    model->Load(modelName);
    // The new model stays current even when this returns false.
    return model->AddToWorld();
}

void CStaticEntity::ShowModel(CModel* shown)
{
    if (model) {
        model->RemoveFromWorld();
    }
    model = shown;
    if (model) {
        model->AddToWorld();
    }
}

void CStaticEntity::UpdateModelTransform()
{
    if (!model) {
        return;
    }
    // Must come before the matrix is read, or the three vectors would describe the previous
    // placement. Without a model they keep their last values.
    model->SetPositionAndRotation(position, orientation);
    const ox::Matrix* matrix = ox::FrameGetWorldMatrix(model->GetFrame());
    if (matrix) {
        up = Vec3(matrix->up.x, matrix->up.y, matrix->up.z);
        at = Vec3(matrix->at.x, matrix->at.y, matrix->at.z);
        right = Vec3(matrix->right.x, matrix->right.y, matrix->right.z);
    }
}

bool CStaticEntity::AttachModel(CModel* child, std::int32_t frameSelector, const Vec3& offset, const Vec3& angles,
                                bool shown)
{
    if (!model) {
        return false;
    }
    model->AttachChildToFrame(child, frameSelector, offset, angles, shown);
    return true;
}

bool CStaticEntity::DetachModel(CModel* child)
{
    return model && model->DetachChild(child);
}

void CStaticEntity::AlignToNormal(const Vec3& normal, float maximumDegrees)
{
    AlignUpVector(orientation, normal, maximumDegrees);
}

bool CStaticEntity::HasActiveModel() const
{
    return model && model->GetCollisionMesh();
}

// Read once, at construction: a later change of the network's role does not reach this field by
// itself.
CDynamicEntity::CDynamicEntity() : authority(GetWorldNetwork().IsAuthority()) {}

}  // namespace gd
