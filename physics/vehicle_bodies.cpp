// The vehicles' bodies as the world's entities see them: taking them apart, pushing received state in,
// waking and sleeping them with the level of detail, the per-step drag, and walking the world's lists.
#include "physics/dynamics_engine.h"
#include "physics/entity_pose.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "world/definition_records.h"
#include "world/drone.h"
#include "world/objective_vehicle.h"
#include "world/road_warrior.h"
#include "world/wheel.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

constexpr float kDrag = -0.01f;
constexpr float kRadiusMarginSquared = 9.0f;

void SetBodyPosition(dBodyID body, const Vec3& p)
{
    dBodySetPosition(body, p.x, p.y, p.z);
}

void AddDrag(dBodyID body)
{
    const Vec3 v = FromOdeVector(dBodyGetLinearVel(body));
    if (!v.IsZero()) {
        dBodyAddForce(body, kDrag * v.x, kDrag * v.y, kDrag * v.z);
    }
    const Vec3 w = FromOdeVector(dBodyGetAngularVel(body));
    if (!w.IsZero()) {
        dBodyAddTorque(body, kDrag * w.x, kDrag * w.y, kDrag * w.z);
    }
}

// Each wheel body under its anchor at the vehicle's place, without the suspension's offset.
void PlaceWheelBodies(const CWheeledVehicle& vehicle)
{
    for (const CWheel* wheel : vehicle.wheels) {
        if (wheel->physicsState.body) {
            SetBodyPosition(wheel->physicsState.body,
                            vehicle.position + QuaternionRotateVector(vehicle.orientation, wheel->anchor));
        }
    }
}

// The chassis's pose and spin before it was moved.
struct SChassisWas {
    dQuaternion orientation;
    dVector3 spin;
};

SChassisWas ChassisNow(dBodyID chassis)
{
    const dReal* q = dBodyGetQuaternion(chassis);
    const dReal* w = dBodyGetAngularVel(chassis);
    return SChassisWas{{q[0], q[1], q[2], q[3]}, {w[0], w[1], w[2], 0.0}};
}

// Each wheel body turned as the chassis was turned from the pose it had, and spinning about its axle as
// it did, on the chassis's new spin: a wheel left at its old pose holds its joint's steering and its
// axle along the old heading, and one left with the chassis's old spin turns the chassis on with it.
void TurnWheelBodiesWith(const CWheeledVehicle& vehicle, const SChassisWas& was, dBodyID chassis)
{
    dQuaternion turn;
    dQMultiply2(turn, dBodyGetQuaternion(chassis), was.orientation);
    dMatrix3 rotation;
    dQtoR(turn, rotation);
    dVector3 oldSpinTurned;
    dMultiply0_331(oldSpinTurned, rotation, was.spin);
    const dReal* spin = dBodyGetAngularVel(chassis);
    for (const CWheel* wheel : vehicle.wheels) {
        if (const dBodyID body = wheel->physicsState.body) {
            TurnBody(body, turn);
            const dReal* own = dBodyGetAngularVel(body);
            dBodySetAngularVel(body, own[0] - oldSpinTurned[0] + spin[0], own[1] - oldSpinTurned[1] + spin[1],
                               own[2] - oldSpinTurned[2] + spin[2]);
        }
    }
}

// Each wheel body moving with the chassis, awake; its spin is its own.
void MoveWheelBodiesWith(const CWheeledVehicle& vehicle)
{
    for (const CWheel* wheel : vehicle.wheels) {
        if (const dBodyID body = wheel->physicsState.body) {
            dBodySetLinearVel(body, vehicle.velocity.x, vehicle.velocity.y, vehicle.velocity.z);
            dBodyEnable(body);
        }
    }
}

template <typename Vehicle>
bool VisitList(const std::vector<Vehicle*>& list, bool skipNull, CPhysics::VehicleCallback callback, void* data)
{
    for (Vehicle* vehicle : list) {
        if (!vehicle && skipNull) {
            continue;
        }
        if (!callback(vehicle, data)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CPhysics::DestroyVehicle(CVehicle& vehicle)
{
    if (vehicle.IsKorvathTank()) {
        return;
    }
    std::vector<SPhysicsState*> wheelStates;
    for (CWheel* wheel : static_cast<CWheeledVehicle&>(vehicle).wheels) {
        wheelStates.push_back(&wheel->physicsState);
    }
    DestroyVehicle(vehicle.physicsState, wheelStates);
}

bool CPhysics::PushEntityStateToBody(CVehicle& vehicle)
{
    return vehicle.IsSimulatedHere() || MoveBodyTo(vehicle);
}

bool CPhysics::MoveBodyTo(CVehicle& vehicle)
{
    const dBodyID body = vehicle.physicsState.body;
    if (!vehicle.alive || !body || !vehicle.definition) {
        return true;
    }
    // Peer values: one that is not a number would poison the world step; speeds keep to the read-back's caps.
    if (!vehicle.position.IsFinite() || !vehicle.velocity.IsFinite() || !vehicle.angularVelocity.IsFinite() ||
        !IsFinite(vehicle.orientation)) {
        return false;
    }
    vehicle.velocity = CapLength(vehicle.velocity, kMostLinearSpeed);
    vehicle.angularVelocity = CapLength(vehicle.angularVelocity, kMostAngularSpeed);
    SetBodyPosition(body,
                    vehicle.position + QuaternionRotateVector(vehicle.orientation, vehicle.definition->vMassOffset));
    const SChassisWas was = ChassisNow(body);
    dQuaternion q;
    ToOdeQuaternion(vehicle.orientation, q);
    dBodySetQuaternion(body, q);
    dBodySetLinearVel(body, vehicle.velocity.x, vehicle.velocity.y, vehicle.velocity.z);
    dBodySetAngularVel(body, vehicle.angularVelocity.x, vehicle.angularVelocity.y, vehicle.angularVelocity.z);
    if (!vehicle.IsKorvathTank() && !vehicle.IsDrone()) {
        PlaceWheelBodies(static_cast<CWheeledVehicle&>(vehicle));
        TurnWheelBodiesWith(static_cast<CWheeledVehicle&>(vehicle), was, body);
    }
    // A body this machine simulates goes on from there as a whole: awake, its wheels moving with it.
    if (vehicle.IsSimulatedHere()) {
        dBodyEnable(body);
        if (!vehicle.IsKorvathTank() && !vehicle.IsDrone()) {
            MoveWheelBodiesWith(static_cast<CWheeledVehicle&>(vehicle));
        }
    }
    return true;
}

void CPhysics::ShiftBody(CVehicle& vehicle, const Vec3& offset)
{
    const dBodyID body = vehicle.physicsState.body;
    if (!body || !offset.IsFinite()) {
        return;
    }
    const auto shift = [&offset](dBodyID moved) {
        SetBodyPosition(moved, FromOdeVector(dBodyGetPosition(moved)) + offset);
    };
    shift(body);
    if (!vehicle.IsKorvathTank() && !vehicle.IsDrone()) {
        for (const CWheel* wheel : static_cast<CWheeledVehicle&>(vehicle).wheels) {
            if (wheel->physicsState.body) {
                shift(wheel->physicsState.body);
            }
        }
    }
}

void CPhysics::TurnAndSpeedBody(CVehicle& vehicle, const ox::Quaternion& from, const ox::Quaternion& to,
                                const Vec3& speedChange)
{
    const dBodyID body = vehicle.physicsState.body;
    if (!body || !IsFinite(from) || !IsFinite(to) || !speedChange.IsFinite()) {
        return;
    }
    dQuaternion fromOde;
    dQuaternion toOde;
    ToOdeQuaternion(from, fromOde);
    ToOdeQuaternion(to, toOde);
    dQuaternion turn;
    dQMultiply2(turn, toOde, fromOde);
    dMatrix3 rotation;
    dQtoR(turn, rotation);
    const Vec3 middle = FromOdeVector(dBodyGetPosition(body));
    const auto turnAndSpeed = [&](dBodyID moved) {
        const Vec3 out = FromOdeVector(dBodyGetPosition(moved)) - middle;
        const dVector3 outOde{out.x, out.y, out.z, 0.0};
        dVector3 turned;
        dMultiply0_331(turned, rotation, outOde);
        SetBodyPosition(moved, middle + FromOdeVector(turned));
        TurnBody(moved, turn);
        const Vec3 speed = FromOdeVector(dBodyGetLinearVel(moved)) + speedChange;
        dBodySetLinearVel(moved, speed.x, speed.y, speed.z);
    };
    turnAndSpeed(body);
    if (!vehicle.IsKorvathTank() && !vehicle.IsDrone()) {
        for (const CWheel* wheel : static_cast<CWheeledVehicle&>(vehicle).wheels) {
            if (wheel->physicsState.body) {
                turnAndSpeed(wheel->physicsState.body);
            }
        }
    }
}

void CPhysics::ForEachVehicle(int type, VehicleCallback callback, void* data) const
{
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return;
    }
    const bool all = type == CPhysics::kListAllVehicles;
    if ((all || type == kListRoadWarriors) && !VisitList(world->roadWarriors, true, callback, data)) {
        return;
    }
    if ((all || type == kListObjectiveVehicles) && !VisitList(world->objectiveVehicles, false, callback, data)) {
        return;
    }
    if (all || type == kListDrones) {
        VisitList(world->drones, false, callback, data);
    }
}

bool CCollisionEngine::ForEachEntityInRadius(const Vec3& centre, float radius, int vehicleType, RadiusCallback callback,
                                             void* data) const
{
    struct SWalk {
        Vec3 centre;
        float reach;
        RadiusCallback callback;
        void* data;
        bool stopped;
    } walk{centre, radius * radius + kRadiusMarginSquared, callback, data, false};
    GetPhysics()->ForEachVehicle(
        vehicleType,
        [](CVehicle* vehicle, void* state) {
            auto& w = *static_cast<SWalk*>(state);
            if (!vehicle || !vehicle->alive) {
                return true;
            }
            const float margin = w.reach - w.centre.DistanceSquared(vehicle->position);
            if (margin >= 0.0f && !w.callback(vehicle, margin, w.data)) {
                w.stopped = true;
                return false;
            }
            return true;
        },
        &walk);
    return walk.stopped;
}

bool CDynamicsEngine::EnableEntity(CVehicle& vehicle) const
{
    SPhysicsState& state = vehicle.physicsState;
    const dBodyID body = state.body;
    if (!body) {
        return false;
    }
    if (dBodyIsEnabled(body)) {
        return true;
    }
    auto* wheeled = vehicle.IsKorvathTank() ? nullptr : &static_cast<CWheeledVehicle&>(vehicle);
    if (!state.putToSleep) {
        // ODE put the vehicle to sleep at rest: its controls wake it here without a jump (a touch or a
        // blast wakes it where it is met).
        if (vehicle.throttle != 0.0f || vehicle.steering != 0.0f) {
            dBodyEnable(body);
        }
        return true;
    }
    state.putToSleep = false;
    dBodyEnable(body);
    // At no more than its engine's top speed: the far physics drives it on turbo at the boosted speed at
    // once, where the full physics builds that up over seconds, and a car woken at it slid out on a slope.
    vehicle.velocity = vehicle.at * (vehicle.maxSpeed * std::clamp(vehicle.throttle, -1.0f, 1.0f));
    dBodySetLinearVel(body, vehicle.velocity.x, vehicle.velocity.y, vehicle.velocity.z);
    vehicle.angularVelocity = Vec3();
    dBodySetAngularVel(body, 0, 0, 0);
    if (!wheeled) {
        return true;
    }
    for (const CWheel* wheel : wheeled->wheels) {
        if (wheel->physicsState.body) {
            dBodyEnable(wheel->physicsState.body);
            // Rolling at the body's speed, so that the wheels do not brake it on the first step.
            dBodySetLinearVel(wheel->physicsState.body, vehicle.velocity.x, vehicle.velocity.y, vehicle.velocity.z);
            dBodySetAngularVel(wheel->physicsState.body, 0, 0, 0);
        }
        if (wheel->physicsState.primitiveGeom) {
            dGeomEnable(wheel->physicsState.primitiveGeom);
        }
    }
    PlaceWheelBodies(*wheeled);
    return true;
}

bool CDynamicsEngine::DisableEntity(CVehicle& vehicle) const
{
    const dBodyID body = vehicle.physicsState.body;
    if (!body) {
        return false;
    }
    if (vehicle.physicsState.putToSleep) {
        return true;
    }
    vehicle.physicsState.putToSleep = true;
    dBodyDisable(body);
    if (vehicle.IsKorvathTank()) {
        return true;
    }
    for (const CWheel* wheel : static_cast<CWheeledVehicle&>(vehicle).wheels) {
        if (wheel->physicsState.body) {
            dBodyDisable(wheel->physicsState.body);
        }
        if (wheel->physicsState.primitiveGeom) {
            dGeomDisable(wheel->physicsState.primitiveGeom);
        }
    }
    return true;
}

bool CDynamicsEngine::ApplyDamping(CVehicle* vehicle, void* /*data*/)
{
    const dBodyID body = vehicle->physicsState.body;
    if (!vehicle->alive || !vehicle->IsSimulatedHere() || vehicle->physicsState.physicsLod != kPhysicsLodFull ||
        !body || !dBodyIsEnabled(body)) {
        return true;
    }
    AddDrag(body);
    if (vehicle->IsKorvathTank()) {
        return true;
    }
    for (const CWheel* wheel : static_cast<CWheeledVehicle*>(vehicle)->wheels) {
        if (wheel->physicsState.body) {
            AddDrag(wheel->physicsState.body);
        }
    }
    return true;
}

}  // namespace gd
