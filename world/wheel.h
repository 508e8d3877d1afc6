#pragma once

#include "base/vectors.h"
#include "engine/core/quaternion.h"
#include "physics/physics_state.h"

#include <cstdint>

// One wheel of a wheeled vehicle: a body on a hinge-2 joint under the chassis, whose axis 1 steers
// and axis 2 drives, with a spring suspension. At full simulation it is driven through the joint's
// motors and read back from its body; otherwise it follows the model and spins at three times the
// vehicle's speed. It is no entity: its vehicle creates and frees it.
namespace gd {

class CContact;
class CParticleEmitter;
class CSurfaceGrid;
class CWheeledModel;
class CWheeledVehicle;

class CWheel {
public:
    static constexpr std::int32_t kWheelMaterial = 10;

    CWheel() = default;
    ~CWheel();
    CWheel(const CWheel&) = delete;
    CWheel& operator=(const CWheel&) = delete;

    // The body, sphere and joint at the model's wheel, at rest: no steering, drive or brake. False when
    // the physics refused them (the wheel then has no body).
    bool Init(CWheeledVehicle* owner, CWheeledModel* wheelModel, std::int32_t index, float wheelMass, dSpaceID space);
    void SetSteerFactor(float factor);
    void SetMaxSteerAngle(float radians);
    // Turns a steered wheel on the ground towards s of its largest angle; holds one in the air at its
    // angle.
    void SetSteering(float s);
    // Turns a steered wheel at once to s of its largest angle, as its motor would hold it there.
    void PutSteerAt(float s);
    void SetSuspension(float stiffness, float damping, float step);
    void SetDriveFactor(float factor) { driveFactor = factor; }
    void SetBrakeFactor(float factor) { brakeFactor = factor; }

    // The axis-2 motor's target velocity of a driven wheel, 0 for a free one.
    float GetDriveSpeed() const;
    float GetSteerAngle() const;
    // The engine's torque turns the wheel only while it is grounded; with both pedals up it turns it
    // gently from its spin towards the target.
    void ApplyDrive(float torque, float targetVelocity, float brakeTorque, float dt);
    void Sync(float dt);
    void UpdateDustRate(bool on);
    void SetDust(bool on);
    void MoveDust(float dt);
    // Fills a contact of this wheel in the physics step: rolling friction along the chassis, the wheel's
    // bounce and friction (a fixed wheel's sideways a little more), and a sideways slip that grows with the
    // wheel's speed. False, leaving the contact as it was, while the wheel or its chassis is asleep.
    bool SetupContact(CContact& contact);

    dBodyID GetBody() const { return physicsState.body; }
    dGeomID GetGeom() const { return physicsState.primitiveGeom; }
    dSpaceID GetSpace() const { return physicsState.space; }
    const Vec3& GetAnchor() const { return anchor; }
    float GetRadius() const { return radius; }
    float GetMass() const { return mass; }
    CParticleEmitter* GetDustEmitter() const { return dustEmitter; }

    SPhysicsState physicsState;
    SGeomUserData geomData;
    float steerFactor = 0.0f;
    float maxSteerAngle = 0.5f;
    float steerMaxForce = 8.0f;
    float steerGain = 4.0f;
    float driveFactor = 0.0f;
    float brakeFactor = 0.0f;
    float springStiffness = 0.0f;
    float springDamping = 0.0f;
    float stepSize = 0.01f;
    float bounce = 0.0f;
    float friction = 0.0f;
    float slipFactor = 0.0f;
    float mass = 0.0f;
    float radius = 0.0f;
    float speed = 0.0f;
    CWheeledVehicle* vehicle = nullptr;
    CWheeledModel* model = nullptr;
    Vec3 anchor;
    float suspensionHeight = 0.0f;
    std::int32_t wheelIndex = 0;
    Vec3 position;
    ox::Quaternion orientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    CParticleEmitter* dustEmitter = nullptr;
    CSurfaceGrid* surfaceGrid = nullptr;
    bool inContact = false;
    // It touched something in the steps of the last frame that stepped (read back by Sync).
    bool grounded = false;
    std::int32_t dustCounter = 0;

private:
    // The motor's target for a coasting driven wheel: its spin, moved towards the target by as much as
    // the engine changes it in the time.
    float CoastingVelocity(float targetVelocity, float dt) const;
    // Whether the vehicle's body drives this wheel: full simulation on the authority.
    bool IsSimulated() const;
    // Touching nothing in the last steps while its vehicle's body is awake; a body ODE put to sleep at
    // rest stands on the ground.
    bool IsInTheAir() const;
    // The joint's axis-1 stops.
    void SetSteerStops(dReal low, dReal high);
};

}  // namespace gd
