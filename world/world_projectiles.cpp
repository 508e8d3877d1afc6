// The world's projectiles: missiles fired here and missiles launched by peers.
#include "world/projectile.h"
#include "world/world_entity.h"

#include <memory>

namespace gd {

namespace {

// Takes ownership: a projectile that is already dead on arrival is freed on return and never
// enters the world.
void Keep(CWorldEntity& world, std::unique_ptr<CProjectile> projectile)
{
    if (!projectile->alive) {
        return;
    }
    // The list gets a plain pointer, and must get it before release() empties the owner and hands
    // the object to the group.
    world.projectiles.push_back(projectile.get());
    world.AddToGroup(kGroupProjectiles, projectile.release());
}

}  // namespace

void CWorldEntity::FireMissile(CWeapon& weapon, const Vec3& target)
{
    auto projectile = std::make_unique<CProjectile>();
    projectile->Launch(weapon, target);
    Keep(*this, std::move(projectile));
}

bool CWorldEntity::SpawnProjectile(const netlib::SPeerId& owner, std::uint32_t shotNumber, std::uint8_t launcherSlot,
                                   std::int32_t effectIndex, const Vec3& start, const Vec3& control, const Vec3& end,
                                   float age)
{
    auto projectile = std::make_unique<CProjectile>();
    // A refused launch frees the projectile here. True means the data was accepted, even if Keep
    // then drops a projectile that is no longer alive.
    if (!projectile->InitFromNetwork(owner, shotNumber, launcherSlot, effectIndex, start, control, end, age)) {
        return false;
    }
    Keep(*this, std::move(projectile));
    return true;
}

}  // namespace gd
