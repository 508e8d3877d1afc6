// The debris pieces' bodies: a sphere each, moved by the dynamics on stepped frames and kinematically
// between them.
#include "physics/build_checks.h"
#include "physics/collision_engine.h"
#include "physics/dynamics_engine.h"
#include "physics/entity_pose.h"
#include "physics/physics.h"
#include "world/gib_manager.h"
#include "world/world_entity.h"

namespace gd {

// Builds the sphere body from the entity's own pose and velocities, so these must be set on the
// gib before the call. The mass and radius are checked before anything is created, and a refusal
// leaves the gib's physics state as it was.
bool CPhysics::CreateGibBody(CDynamicEntity& gib, float mass, float radius)
{
    constexpr const char* kBuilder = "the debris body";
    const dWorldID world = m_pDynamics->GetOdeWorld();
    const dSpaceID space = m_pCollision->GetAwakeSpace();
    if (!world || !space || !CheckPositive(kBuilder, "the debris mass", mass) ||
        !CheckPositive(kBuilder, "the debris radius", radius)) {
        return false;
    }
    SPhysicsState& state = gib.physicsState;
    state.body = dBodyCreate(world);
    dMass sphere;
    dMassSetZero(&sphere);
    // The inertia follows from the total mass spread evenly through a sphere of this radius.
    dMassSetSphereTotal(&sphere, mass, radius);
    dBodySetMass(state.body, &sphere);
    dBodySetAutoDisableFlag(state.body, 1);
    dBodySetPosition(state.body, gib.position.x, gib.position.y, gib.position.z);
    dQuaternion orientation;
    ToOdeQuaternion(gib.orientation, orientation);
    dBodySetQuaternion(state.body, orientation);
    dBodySetAngularVel(state.body, gib.angularVelocity.x, gib.angularVelocity.y, gib.angularVelocity.z);
    dBodySetLinearVel(state.body, gib.velocity.x, gib.velocity.y, gib.velocity.z);
    state.primitiveGeom = dCreateSphere(space, radius);
    state.space = space;
    // Once attached, the sphere takes its pose from the body, so it needs no placing of its own.
    dGeomSetBody(state.primitiveGeom, state.body);
    // The geom keeps the address of the gib's record, so the gib must stay in place while the geom
    // exists.
    dGeomSetData(state.primitiveGeom, &gib.geomData);
    return true;
}

// Either handle may be null, and the result is true even when there was nothing to destroy.
bool CPhysics::DestroyGibBody(CDynamicEntity& gib)
{
    SPhysicsState& state = gib.physicsState;
    if (state.primitiveGeom) {
        dGeomDestroy(state.primitiveGeom);
    }
    if (state.body) {
        dBodyDestroy(state.body);
    }
    state.Clear();
    return true;
}

void CPhysics::UpdateGibs(float dt)
{
    if (!m_pWorld->gibs) {
        return;
    }
    const bool stepped = SteppedThisFrame();
    for (const std::unique_ptr<CGibEntity>& gib : m_pWorld->gibs->GetGibs()) {
        // On a stepped frame the body already holds the new motion; integrating by dt as well
        // would move the piece twice.
        if (stepped) {
            PullEntityStateFromBody(*gib);
        } else {
            IntegrateEntityMotion(*gib, dt);
        }
        gib->UpdateModelTransform();
    }
}

}  // namespace gd
