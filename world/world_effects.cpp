/*
 * Answers the effects' questions about entities by casting each CEntity to the world type that
 * holds the data. The casts use pointers, so an entity of another type gives null and a default
 * answer instead of an exception. Gibs and the cull distance come from GetWorld, asked afresh on
 * each call, so no world pointer is kept here.
 */
#include "world/world_effects.h"

#include "engine/core/frame.h"
#include "presentation/models/weapon_model.h"
#include "world/gib_manager.h"
#include "world/weapon.h"
#include "world/world_entity.h"

namespace gd {

Vec3 CWorldEffects::GetMuzzlePosition(const CEntity& shooter) const
{
    const auto* weapon = dynamic_cast<const CWeapon*>(&shooter);
    if (weapon) {
        return weapon->GetMuzzlePosition();
    }
    const auto* entity = dynamic_cast<const CStaticEntity*>(&shooter);
    return entity ? entity->position : Vec3();
}

Vec3 CWorldEffects::GetWeaponForward(const CEntity& shooter) const
{
    const auto* entity = dynamic_cast<const CStaticEntity*>(&shooter);
    const auto* weapon = dynamic_cast<const CWeapon*>(&shooter);
    // Null for a shooter that is no weapon, a weapon without a model and a model without a frame;
    // all three fall through to the entity's own at axis.
    ox::Frame* frame = weapon && weapon->weaponModel ? weapon->weaponModel->GetFrame() : nullptr;
    if (frame) {
        const ox::Vector3& at = ox::FrameGetWorldMatrix(frame)->at;
        return Vec3(at.x, at.y, at.z);
    }
    return entity ? entity->at : Vec3();
}

bool CWorldEffects::IsEntityAlive(const CEntity& entity) const
{
    const auto* found = dynamic_cast<const CStaticEntity*>(&entity);
    return found && found->alive;
}

Vec3 CWorldEffects::GetEntityPosition(const CEntity& entity) const
{
    const auto* found = dynamic_cast<const CStaticEntity*>(&entity);
    return found ? found->position : Vec3();
}

Vec3 CWorldEffects::GetEntityVelocity(const CEntity& entity) const
{
    const auto* found = dynamic_cast<const CDynamicEntity*>(&entity);
    return found ? found->velocity : Vec3();
}

float CWorldEffects::GetEntityCameraDistanceSquared(const CEntity& entity) const
{
    const auto* found = dynamic_cast<const CStaticEntity*>(&entity);
    return found ? found->cameraDistanceSquared : 0.0f;
}

void CWorldEffects::SpawnGib(const SGibInfo& gib, const Vec3& position, const CEntity* source)
{
    CWorldEntity* world = GetWorld();
    if (world && world->gibs) {
        // A null or non-dynamic source reaches the gib manager as null, since the cast yields null
        // for both.
        world->gibs->SpawnGib(gib, position, dynamic_cast<const CDynamicEntity*>(source));
    }
}

float CWorldEffects::GetEffectCullDistance() const
{
    const CWorldEntity* world = GetWorld();
    return world ? world->levelDef.fEffectCullDistance : 0.0f;
}

}  // namespace gd
