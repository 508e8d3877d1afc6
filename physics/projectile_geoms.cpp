/*
 * Puts a projectile into the collision world as a capsule in the static space, its record attached
 * as user data. The entity's position drives the geom, so UpdateProjectiles must run after
 * projectiles move.
 */
#include "physics/physics.h"
#include "world/definition_records.h"
#include "world/projectile.h"
#include "world/world_entity.h"

namespace gd {

namespace {

constexpr dReal kMissileRadius = 0.75;
constexpr dReal kMissileLength = 6.0;

}  // namespace

bool CPhysics::CreateProjectileGeom(CStaticEntity& projectile)
{
    const dSpaceID space = m_pCollision->GetStaticSpace();
    if (!space) {
        return false;
    }
    SPhysicsState& state = projectile.physicsState;
    state.primitiveGeom = dCreateCapsule(space, kMissileRadius, kMissileLength);
    state.space = space;
    dGeomSetData(state.primitiveGeom, &projectile.geomData);
    m_pCollision->SyncEntityGeoms(projectile);
    return true;
}

void CPhysics::DestroyProjectileGeom(CStaticEntity& projectile)
{
    m_pCollision->RemoveEntityGeoms(projectile.physicsState);
}

void CPhysics::UpdateProjectiles()
{
    for (const CProjectile* projectile : m_pWorld->projectiles) {
        // Capsules of other effect types are not moved here; the null test matters because a
        // projectile may have no effect.
        if (projectile->alive && projectile->effect && projectile->effect->effectType == CProjectile::kKorvathMissile) {
            m_pCollision->SyncEntityGeoms(*projectile);
        }
    }
}

}  // namespace gd
