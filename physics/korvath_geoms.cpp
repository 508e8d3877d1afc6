// The Korvath's geoms: one space of its own holding the tank's mesh, its weapons' meshes or spheres
// and its parts' meshes, none on a body, placed after each kinematic move.
#include "physics/collision_engine.h"
#include "physics/physics.h"
#include "presentation/models/model.h"
#include "presentation/models/weapon_model.h"
#include "world/korvath_part.h"
#include "world/korvath_tank.h"
#include "world/weapon.h"

namespace gd {

namespace {

// Radii of the spheres that stand in for weapons without a mesh geom: the larger for turrets, the
// smaller for the other Korvath weapons.
constexpr dReal kTurretSphereRadius = 6.0;
constexpr dReal kGunSphereRadius = 1.6;

// The launchers and laser turrets: big enough to carry a collision mesh, posed at their barrels.
bool IsTurret(const CWeapon& weapon)
{
    return weapon.weaponType == kKorvathLaser || weapon.weaponType == kKorvathMissiles;
}

SEntityPose PoseOf(const CStaticEntity& entity)
{
    return SEntityPose{entity.position, entity.orientation};
}

const CCollisionMesh* MeshOf(const CStaticEntity& entity)
{
    return entity.model ? entity.model->GetCollisionMesh() : nullptr;
}

void PlaceGeom(dGeomID geom, const Vec3& p, const ox::Quaternion& q)
{
    dGeomSetPosition(geom, p.x, p.y, p.z);
    dQuaternion turned;
    ToOdeQuaternion(q, turned);
    dGeomSetQuaternion(geom, turned);
}

}  // namespace

// Builds the tank first, because its forced moving mesh makes the space that the weapons and parts
// then join. A tank that already has a space is refused, so a second call adds nothing. Only the
// tank's own mesh decides the result: a weapon or part whose mesh is refused goes without a geom
// and the rest are still built.
bool CCollisionEngine::CreateKorvathGeoms(CKorvathTank& tank)
{
    if (tank.physicsState.space ||
        !CreateEntityMeshGeom(tank.physicsState, tank.geomData, PoseOf(tank), MeshOf(tank), true)) {
        return false;
    }
    const dSpaceID space = tank.physicsState.space;
    for (CWeapon* weapon : tank.weapons) {
        if (!IsKorvathWeaponKind(weapon->weaponType)) {
            continue;
        }
        SPhysicsState& state = weapon->physicsState;
        // Set before the mesh is built: with no body and no space, CreateEntityMeshGeom would put
        // the geom in the static space instead of the tank's.
        state.space = space;
        // A turret without a collision mesh falls through to a sphere of radius 6, and a gun gets
        // one of 1.6 even if its model has a mesh.
        if (IsTurret(*weapon) && MeshOf(*weapon)) {
            CreateEntityMeshGeom(state, weapon->geomData, PoseOf(*weapon), MeshOf(*weapon), false);
            continue;
        }
        state.primitiveGeom = dCreateSphere(space, IsTurret(*weapon) ? kTurretSphereRadius : kGunSphereRadius);
        dGeomSetData(state.primitiveGeom, &weapon->geomData);
        dGeomSetPosition(state.primitiveGeom, weapon->position.x, weapon->position.y, weapon->position.z);
    }
    for (CKorvathPart* part : {tank.pipes, tank.radar}) {
        if (part && MeshOf(*part)) {
            part->physicsState.space = space;
            CreateEntityMeshGeom(part->physicsState, part->geomData, PoseOf(*part), MeshOf(*part), false);
        }
    }
    return true;
}

// Nothing here is on a body, so the geoms stay behind unless this runs after the tank, its weapons
// and its parts have been moved.
void CCollisionEngine::SyncKorvathGeoms(const CKorvathTank& tank) const
{
    if (!tank.physicsState.meshGeom) {
        return;
    }
    // The transform is moved rather than the mesh inside it, whose own position holds the offset
    // from the tank.
    PlaceGeom(tank.physicsState.meshTransform ? tank.physicsState.meshTransform : tank.physicsState.meshGeom,
              tank.position, tank.orientation);
    for (CWeapon* weapon : tank.weapons) {
        // A dead weapon's geom is left where it was last placed.
        if (!weapon->alive) {
            continue;
        }
        const SPhysicsState& state = weapon->physicsState;
        const dGeomID mesh = state.meshTransform ? state.meshTransform : state.meshGeom;
        // A turret's mesh turns with its barrel, not with the weapon entity; sphere weapons take
        // the entity's pose.
        if (IsTurret(*weapon) && mesh && weapon->weaponModel) {
            PlaceGeom(mesh, weapon->GetMuzzlePosition(), weapon->weaponModel->GetBarrelRotation());
        } else {
            SyncEntityGeoms(*weapon);
        }
    }
    for (const CKorvathPart* part : {tank.pipes, tank.radar}) {
        if (part) {
            SyncEntityGeoms(*part);
        }
    }
}

bool CPhysics::CreateKorvath(CKorvathTank& tank)
{
    return m_pCollision->CreateKorvathGeoms(tank);
}

}  // namespace gd
