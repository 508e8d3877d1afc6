/*
 * Gives an entity a mesh geom at its current pose and removes its geoms again. An entity without a
 * model or collision mesh gets none and the add returns false, while removal reports true
 * regardless.
 */
#include "physics/physics.h"
#include "presentation/models/model.h"
#include "world/static_entity.h"

namespace gd {

bool CPhysics::AddStaticEntity(CStaticEntity& entity)
{
    const CCollisionMesh* mesh = entity.model ? entity.model->GetCollisionMesh() : nullptr;
    if (!mesh) {
        return false;
    }
    return m_pCollision->CreateEntityMeshGeom(entity.physicsState, entity.geomData,
                                              SEntityPose{entity.position, entity.orientation}, mesh, false);
}

bool CPhysics::RemoveStaticEntity(CStaticEntity& entity)
{
    m_pCollision->RemoveEntityGeoms(entity.physicsState);
    return true;
}

}  // namespace gd
