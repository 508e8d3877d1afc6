#include "world/wheel.h"

#include "physics/contact.h"
#include "physics/entity_pose.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/wheeled_model.h"
#include "world/definition_records.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

constexpr float kKinematicSpinFactor = 3.0f;
constexpr float kBrakingCreep = 0.01f;
constexpr float kDustPerSpeed = 0.025f;
constexpr std::int32_t kMostDust = 3;
constexpr std::int32_t kDustUpdatePeriod = 6;
// The steering turns the rolling direction by the angle times this many degrees, next to nothing: the
// wheels' grip is tuned to friction along the chassis.
constexpr float kSteerDegreesFactor = 0.017453292f;
// With both pedals up the engine stays in gear: it holds a driven wheel at its spin and turns it towards
// the speed of the decaying throttle by at most this much a second, in units a second at the tyre. Braked
// to that speed with the engine's whole torque, or let roll free, the rear wheels of a car lifting off in
// a turn let its rear slide out, and the car spun round to a standstill.
constexpr float kCoastingChange = 2.0f;
// A fixed wheel's tyre grips sideways this many times its friction, as a car set up to run wide at the
// front rather than slide out at the rear. With all four gripping alike, a light car loaded onto its
// front wheels by a slope and a lift-off early in a full-lock turn slid out at the rear and swung round
// 90 to 110 degrees, sliding up to 70 degrees to its heading. At 1.3 times, a bot sliding on the hill
// below a building held on at the rear until it tipped over onto its roof.
constexpr float kFixedWheelSideGrip = 1.15f;
// On a slope a tyre meets the ground off its steering axis, and the ground's grip turns the wheel about
// it: against the motor's own limit the front wheels of a heavy bot crawling up a bank were pushed to
// opposite stops, and it crawled on at under a unit a second for a minute. Slower than this the motor
// holds a wheel with more, up to this much at a standstill; at speed the handling stays as it is.
constexpr float kCrawlSpeed = 6.0f;
constexpr float kCrawlSteerForce = 150.0f;

}  // namespace

CWheel::~CWheel()
{
    SetDust(false);
}

bool CWheel::Init(CWheeledVehicle* owner, CWheeledModel* wheelModel, std::int32_t index, float wheelMass,
                  dSpaceID space)
{
    const CWorldEntity* world = GetWorld();
    surfaceGrid = world ? world->surfaceGrid : nullptr;
    vehicle = owner;
    model = wheelModel;
    wheelIndex = index;
    mass = wheelMass;
    anchor = model->GetWheelOffset(index);
    radius = model->GetWheelRadius(index);
    const SVehicleDefinition& definition = *vehicle->definition;
    SEntityPose pose;
    pose.position = vehicle->position;
    pose.orientation = vehicle->orientation;
    physicsState.space = space;
    const bool built = GetPhysics()->CreateWheel(physicsState, geomData, vehicle->physicsState, pose, definition,
                                                 anchor, radius, mass);
    SetSteerFactor(0.0f);
    SetMaxSteerAngle(0.5f);
    steerMaxForce = 8.0f;
    steerGain = 4.0f;
    driveFactor = 0.0f;
    brakeFactor = 0.0f;
    SetSteering(0.0f);
    bounce = definition.fWheelBounciness;
    friction = definition.fWheelFriction;
    slipFactor = definition.fForceDependentSlip;
    suspensionHeight = definition.fSuspensionHeight;
    geomData.collisionClass = kCollisionWheel;
    geomData.material = kWheelMaterial;
    geomData.owner = vehicle;
    geomData.wheel = this;
    inContact = false;
    return built;
}

void CWheel::SetSteerFactor(float factor)
{
    steerFactor = factor;
    SetMaxSteerAngle(maxSteerAngle);
}

void CWheel::SetMaxSteerAngle(float radians)
{
    maxSteerAngle = radians;
    if (!physicsState.joint) {
        return;
    }
    const dReal limit = std::fabs(steerFactor) * maxSteerAngle;
    SetSteerStops(-limit, limit);
}

void CWheel::SetSteerStops(dReal low, dReal high)
{
    // The low stop goes out of the way first, so the pair never stands crossed between the two calls.
    dJointSetHinge2Param(physicsState.joint, dParamLoStop, -dInfinity);
    dJointSetHinge2Param(physicsState.joint, dParamHiStop, high);
    dJointSetHinge2Param(physicsState.joint, dParamLoStop, low);
}

void CWheel::SetSteering(float s)
{
    if (steerFactor * maxSteerAngle == 0.0f || !physicsState.joint) {
        return;
    }
    const dReal current = dJointGetHinge2Angle1(physicsState.joint);
    // The two steered wheels of a car in the air turn alike to the last bit, and their motors, meeting
    // their force limit in the same step, leave the world step's solver a tie it fails on ("LCP internal
    // error"). Off the ground a steered wheel is held at its angle, as a fixed wheel is held straight;
    // its motor turns it only on the ground.
    if (IsInTheAir()) {
        dJointSetHinge2Param(physicsState.joint, dParamFMax, 0.0);
        SetSteerStops(current, current);
        return;
    }
    SetMaxSteerAngle(maxSteerAngle);
    const float target = s * maxSteerAngle * steerFactor;
    dJointSetHinge2Param(physicsState.joint, dParamVel,
                         (target - static_cast<float>(current)) * std::fabs(steerFactor) * steerGain);
    const float crawl = std::clamp(1.0f - vehicle->velocity.Length() / kCrawlSpeed, 0.0f, 1.0f);
    dJointSetHinge2Param(physicsState.joint, dParamFMax, steerMaxForce + (kCrawlSteerForce - steerMaxForce) * crawl);
}

void CWheel::PutSteerAt(float s)
{
    if (steerFactor * maxSteerAngle == 0.0f || !physicsState.joint || !physicsState.body) {
        return;
    }
    const float target = std::clamp(s, -1.0f, 1.0f) * maxSteerAngle * steerFactor;
    dVector3 axis;
    dJointGetHinge2Axis1(physicsState.joint, axis);
    dQuaternion turn;
    // The joint measures the chassis's turn from the wheel's: the wheel turns the other way.
    dQFromAxisAndAngle(turn, axis[0], axis[1], axis[2], dJointGetHinge2Angle1(physicsState.joint) - target);
    TurnBody(physicsState.body, turn);
}

void CWheel::SetSuspension(float stiffness, float damping, float step)
{
    springStiffness = stiffness;
    springDamping = damping;
    stepSize = step;
    if (!physicsState.joint) {
        return;
    }
    const float hk = step * stiffness;
    dJointSetHinge2Param(physicsState.joint, dParamSuspensionERP, hk / (hk + damping));
    dJointSetHinge2Param(physicsState.joint, dParamSuspensionCFM, 1.0f / (hk + damping));
}

float CWheel::GetDriveSpeed() const
{
    if (driveFactor <= 0.0f || !physicsState.joint) {
        return 0.0f;
    }
    return static_cast<float>(dJointGetHinge2Param(physicsState.joint, dParamVel2));
}

bool CWheel::IsSimulated() const
{
    return vehicle->physicsState.physicsLod == kPhysicsLodFull && vehicle->IsSimulatedHere();
}

bool CWheel::IsInTheAir() const
{
    const dBodyID chassis = vehicle->physicsState.body;
    return !grounded && chassis && dBodyIsEnabled(chassis);
}

float CWheel::GetSteerAngle() const
{
    if (steerFactor == 0.0f) {
        return 0.0f;
    }
    if (IsSimulated() && physicsState.joint) {
        return static_cast<float>(dJointGetHinge2Angle1(physicsState.joint));
    }
    return vehicle->steering;
}

float CWheel::CoastingVelocity(float targetVelocity, float dt) const
{
    if (radius <= 0.0f) {
        return targetVelocity;
    }
    const auto spin = static_cast<float>(dJointGetHinge2Angle2Rate(physicsState.joint));
    const float most = kCoastingChange / radius * dt;
    return spin + std::clamp(targetVelocity - spin, -most, most);
}

void CWheel::ApplyDrive(float torque, float targetVelocity, float brakeTorque, float dt)
{
    inContact = false;
    if (vehicle->physicsState.physicsLod != kPhysicsLodFull || !physicsState.joint) {
        return;
    }
    // A driven wheel spun up in the air lands slipping against its motor, and the solver of the world
    // step fails on such a landing ("LCP internal error"): the engine turns only a wheel on the ground.
    // Brakes hold whether or not it touches.
    const float force = (grounded ? torque * driveFactor : 0.0f) - brakeTorque * brakeFactor;
    if (force > 0.0f) {
        const bool coasting = !vehicle->forward && !vehicle->reverse;
        dJointSetHinge2Param(physicsState.joint, dParamVel2,
                             coasting ? CoastingVelocity(targetVelocity, dt) : targetVelocity);
        dJointSetHinge2Param(physicsState.joint, dParamFMax2, force);
    } else {
        dJointSetHinge2Param(physicsState.joint, dParamVel2, kBrakingCreep);
        dJointSetHinge2Param(physicsState.joint, dParamFMax2, -force);
    }
}

void CWheel::Sync(float /*dt*/)
{
    if (IsSimulated() && physicsState.body) {
        position = FromOdeVector(dBodyGetPosition(physicsState.body));
        orientation = FromOdeQuaternion(dBodyGetQuaternion(physicsState.body));
        linearVelocity = FromOdeVector(dBodyGetLinearVel(physicsState.body));
        angularVelocity = FromOdeVector(dBodyGetAngularVel(physicsState.body));
        speed = GetDriveSpeed();
        grounded = inContact;
    } else {
        position = model->GetWheelPosition(wheelIndex);
        const Vec3& v = vehicle->velocity;
        speed = kKinematicSpinFactor * v.Length();
        if (v.Dot(vehicle->at) < 0.0f) {
            speed = -speed;
        }
    }
    if (dustEmitter) {
        if (dustCounter == 0) {
            UpdateDustRate(inContact);
        }
        dustCounter = (dustCounter + 1) % kDustUpdatePeriod;
    }
}

void CWheel::UpdateDustRate(bool on)
{
    if (!dustEmitter) {
        return;
    }
    const auto count = static_cast<std::int32_t>(std::lround(std::fabs(speed) * kDustPerSpeed));
    dustEmitter->SetEmitCount(on ? std::min(kMostDust, count) : 0);
}

void CWheel::SetDust(bool on)
{
    if (on) {
        if (!dustEmitter) {
            dustEmitter = StartEntityEmitter("Effect_particle_wheel", position);
        }
        return;
    }
    if (dustEmitter) {
        delete dustEmitter;
        dustEmitter = nullptr;
    }
}

void CWheel::MoveDust(float dt)
{
    if (dustEmitter) {
        dustEmitter->Move(position, dt);
    }
}

bool CWheel::SetupContact(CContact& contact)
{
    const dBodyID chassis = vehicle->physicsState.body;
    if (!chassis || !physicsState.body || !dBodyIsEnabled(chassis) || !dBodyIsEnabled(physicsState.body)) {
        return false;
    }
    const ox::Quaternion chassisTurn = FromOdeQuaternion(dBodyGetQuaternion(chassis));
    const Vec3 rightAxis = QuaternionRotateVector(chassisTurn, Vec3(1.0f, 0.0f, 0.0f)).Normalised();
    ox::Quaternion steer{0.0f, 0.0f, 0.0f, 1.0f};
    RotateOrientation(steer, rightAxis, GetSteerAngle() * kSteerDegreesFactor);
    const Vec3 rolling = QuaternionRotateVector(chassisTurn, QuaternionRotateVector(steer, Vec3(0.0f, 0.0f, 1.0f)));
    contact.AddMode(dContactApprox1);
    contact.SetBounce(bounce, CContact::kUnset);
    contact.SetFriction(friction, steerFactor == 0.0f ? friction * kFixedWheelSideGrip : CContact::kUnset);
    contact.SetFrictionDirection(rolling.Normalised());
    inContact = true;
    const Vec3 wheelVelocity = FromOdeVector(dBodyGetLinearVel(physicsState.body));
    if (wheelVelocity.IsFinite()) {
        contact.SetSlip2(wheelVelocity.Length() * slipFactor);
    }
    return true;
}

}  // namespace gd
