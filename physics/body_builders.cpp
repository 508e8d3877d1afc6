/*
 * Makes the ODE bodies of a vehicle: a box-shaped mass for the chassis and, for a wheel, a
 * sphere-shaped mass tied to the chassis by a hinge-2 joint. Each builder checks its sizes and
 * masses before creating anything, so a refusal leaves the state passed in untouched. The chassis
 * comes first, because the wheel's joint is attached to its body.
 */
#include "physics/build_checks.h"
#include "physics/dynamics_engine.h"
#include "presentation/models/collision_mesh.h"
#include "world/definition_records.h"

namespace gd {

namespace {

// Scales down the extra force ODE may apply when a motor drives a joint away from its stop, which
// would make it jump; 1 would leave that force whole.
constexpr dReal kWheelFudgeFactor = 0.1;

void SetBodyPosition(dBodyID body, const Vec3& position)
{
    dBodySetPosition(body, position.x, position.y, position.z);
}

}  // namespace

bool CDynamicsEngine::CreateChassisBody(SPhysicsState& vehicle, const SEntityPose& pose,
                                        const SVehicleDefinition& definition, const CCollisionMesh& mesh)
{
    constexpr const char* kBuilder = "the chassis body";
    if (!m_world || !CheckPositive(kBuilder, "the vehicle's mass", definition.fMass) ||
        !CheckPositive(kBuilder, "the collision mesh's width", mesh.extents.x) ||
        !CheckPositive(kBuilder, "the collision mesh's height", mesh.extents.y) ||
        !CheckPositive(kBuilder, "the collision mesh's length", mesh.extents.z)) {
        return false;
    }
    vehicle.body = dBodyCreate(m_world);
    dMass mass;
    dMassSetZero(&mass);
    dMassSetBoxTotal(&mass, definition.fMass, mesh.extents.x, mesh.extents.y, mesh.extents.z);
    dBodySetMass(vehicle.body, &mass);
    dBodySetAutoDisableFlag(vehicle.body, 1);

    // An ODE body's origin is its centre of mass, so the body sits at the pose plus the turned
    // offset. An upright vehicle at (10, 5, 0) with offset (0, -1, 0) gets its body at (10, 4, 0).
    // The offset itself is kept unturned.
    vehicle.geomOffset = definition.vMassOffset;
    SetBodyPosition(vehicle.body, pose.position + RotateByOrientation(pose.orientation, definition.vMassOffset));
    dQuaternion orientation;
    ToOdeQuaternion(pose.orientation, orientation);
    dBodySetQuaternion(vehicle.body, orientation);
    dBodySetLinearVel(vehicle.body, 0, 0, 0);
    dBodySetAngularVel(vehicle.body, 0, 0, 0);
    return true;
}

bool CDynamicsEngine::CreateWheelBody(SPhysicsState& wheel, dBodyID vehicleBody, const SEntityPose& vehiclePose,
                                      const Vec3& anchor, float suspensionHeight, float mass, float radius)
{
    constexpr const char* kBuilder = "the wheel body";
    if (!m_world || !CheckPositive(kBuilder, "the wheel's mass", mass) ||
        !CheckPositive(kBuilder, "the wheel's radius", radius)) {
        return false;
    }
    wheel.body = dBodyCreate(m_world);
    dMass wheelMass;
    dMassSetZero(&wheelMass);
    dMassSetSphereTotal(&wheelMass, mass, radius);
    dBodySetMass(wheel.body, &wheelMass);
    dBodySetAutoDisableFlag(wheel.body, 1);

    wheel.joint = dJointCreateHinge2(m_world, nullptr);
    // ODE stores the anchor and axes relative to the attached bodies, so attaching and placing the
    // wheel come before setting them. The chassis goes first because the first axis, the steering
    // one, belongs to the first body.
    dJointAttach(wheel.joint, vehicleBody, wheel.body);
    Vec3 worldAnchor = vehiclePose.position + RotateByOrientation(vehiclePose.orientation, anchor);
    worldAnchor.y -= suspensionHeight;
    SetBodyPosition(wheel.body, worldAnchor);
    dJointSetHinge2Anchor(wheel.joint, worldAnchor.x, worldAnchor.y, worldAnchor.z);

    const Vec3 steering = RotateByOrientation(vehiclePose.orientation, Vec3(0.0f, 1.0f, 0.0f));
    const Vec3 spin = RotateByOrientation(vehiclePose.orientation, Vec3(-1.0f, 0.0f, 0.0f));
    const dReal steeringAxis[3] = {steering.x, steering.y, steering.z};
    const dReal spinAxis[3] = {spin.x, spin.y, spin.z};
    dJointSetHinge2Axes(wheel.joint, steeringAxis, spinAxis);
    dJointSetHinge2Param(wheel.joint, dParamFudgeFactor, kWheelFudgeFactor);
    return true;
}

}  // namespace gd
