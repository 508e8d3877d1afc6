#include "physics/owner_claim_pull.h"

#include "physics/entity_pose.h"
#include "physics/spatial_helpers.h"
#include "world/definition_records.h"
#include "world/vehicle_placement.h"
#include "world/wheel.h"
#include "world/wheeled_vehicle.h"
#include "world/world_entity.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// The push across the ground, per unit of mass: a spring on the distance to the claimed place and a
// damper on the difference of the velocities, critically damped, settling in about a second.
constexpr float kPlaceSpring = 4.0f;
constexpr float kPlaceDamping = 4.0f;
// At most half of what the tyres' grip gives (friction 1.5 times gravity's 9.81).
constexpr float kMostPush = 5.0f;
// The turn about the upright towards the claimed heading, per unit of the body's inertia about it.
constexpr float kHeadingSpring = 6.0f;
constexpr float kHeadingDamping = 5.0f;
constexpr float kMostTurn = 3.0f;
// Below this speed, in units a second, a car has no way it moves along: any push adds to its speed.
constexpr float kRolling = 0.5f;
// The physics' step, in seconds.
constexpr float kStep = 0.01f;
// How far beyond the two hulls' reaches another vehicle counts as near: a run-up to a ram, which is
// its engine's alone.
constexpr float kNearVehicle = 25.0f;
// A car stands on its wheels when it leans less than 60 degrees and two wheels touch the ground.
constexpr float kUprightUp = 0.5f;
constexpr int kWheelsOnTheGround = 2;

// Another vehicle in play with its hull within a run-up of the car's: near it the car moves as its
// owner's controls drive it and no further, so that what it does to the other its engine does.
bool IsNearAnotherVehicle(const CVehicle& car)
{
    const CWorldEntity* world = GetWorld();
    if (!world) {
        return false;
    }
    const float reach = VehicleReach(car) + kNearVehicle;
    return std::any_of(world->vehicles.begin(), world->vehicles.end(), [&](const CVehicle* other) {
        if (!other || other == &car || !other->inPlay) {
            return false;
        }
        const float apart = reach + VehicleReach(*other);
        return car.position.DistanceSquaredXZ(other->position) < apart * apart;
    });
}

bool StandsOnItsWheels(const CWheeledVehicle& car, const ox::Quaternion& facing)
{
    if (QuaternionRotateVector(facing, Vec3(0.0f, 1.0f, 0.0f)).y < kUprightUp) {
        return false;
    }
    int grounded = 0;
    for (const CWheel* wheel : car.wheels) {
        grounded += wheel->grounded ? 1 : 0;
    }
    return grounded >= kWheelsOnTheGround;
}

Vec3 Across(Vec3 v)
{
    v.y = 0.0f;
    return v;
}

// The heading about the upright, in radians, of the orientation's forward axis.
float Yaw(const ox::Quaternion& facing)
{
    const Vec3 ahead = QuaternionRotateVector(facing, Vec3(0.0f, 0.0f, 1.0f));
    return std::atan2(ahead.x, ahead.z);
}

float Wrapped(float radians)
{
    return std::remainder(radians, 2.0f * static_cast<float>(M_PI));
}

dMass MassOf(dBodyID body)
{
    dMass mass;
    dBodyGetMass(body, &mass);
    return mass;
}

float TotalMass(const CWheeledVehicle& car, dBodyID body)
{
    float mass = static_cast<float>(MassOf(body).mass);
    for (const CWheel* wheel : car.wheels) {
        mass += wheel->GetMass();
    }
    return mass;
}

// The car's top speed on its engine alone: where its driven wheels turn at the engine's most. Turbo is
// the engine's to give while the host's meter holds, never the claims'.
float TopSpeed(const CWheeledVehicle& car)
{
    float top = 0.0f;
    for (const CWheel* wheel : car.wheels) {
        if (wheel->driveFactor > 0.0f) {
            top = std::fmax(top, car.definition->fMaxRPM * wheel->GetRadius());
        }
    }
    return top;
}

// What the car's engine at full throttle adds to its speed at the speed, per unit of mass: each driven
// wheel's torque over its radius.
float EngineAcceleration(const CWheeledVehicle& car, float speed, float mass)
{
    CVehicleEngine engine = car.engine;
    float force = 0.0f;
    for (const CWheel* wheel : car.wheels) {
        const float radius = wheel->GetRadius();
        if (wheel->driveFactor > 0.0f && radius > 0.0f) {
            force += engine.GetTorque(speed / radius) * wheel->driveFactor / radius;
        }
    }
    return mass > 0.0f ? force / mass : 0.0f;
}

// Whether the owner's pedal has the engine driving the car: forwards or backwards, below the speed the
// pedal asks. `forwards` is the car's speed along its heading, negative backwards.
bool EngineDrives(const CWheeledVehicle& car, float forwards)
{
    const float asked = car.throttle * TopSpeed(car);
    return car.throttle > 0.0f ? forwards < asked : car.throttle < 0.0f && forwards > asked;
}

Vec3 CappedLength(const Vec3& v, float most)
{
    const float length = v.Length();
    return length > most ? v * (most / length) : v;
}

// The push with its part along the way the car moves left to the engine while the engine drives it or
// the car is at its top speed; else that part no more than the engine would give at full throttle. So
// the claims never make the car gain speed quicker or go faster than its engine takes it on that ground,
// and as they add nothing to its speed they take nothing from it either: a claim a moment old lags a car
// that gains or loses speed, and were only its slowing taken the car would fall behind its owner's.
// A push on a car at a standstill is all along its way.
Vec3 AlongTheWayAsItsEngine(const CWheeledVehicle& car, const Vec3& push, const Vec3& moving, float speed,
                            float forwards, float mass)
{
    const bool idle = !EngineDrives(car, forwards) && speed < TopSpeed(car);
    const float most = idle ? std::fmin(kMostPush, EngineAcceleration(car, speed, mass)) : 0.0f;
    if (speed < kRolling) {
        return CappedLength(push, most);
    }
    const Vec3 along = moving / speed;
    const float ahead = push.Dot(along);
    return push - along * (ahead - std::clamp(ahead, -most, most));
}

// What the car's steering leaves of its lock: 1 straight ahead, 0 at full lock. A car at full lock
// corners as hard as its tyres take it, so the claims may tighten its turn only by what its steering has
// left: a push towards the side it steers to, or a turn about the upright that way. A turn the other way
// stays whole: it holds the car on its owner's line where the tyres let it slide out.
float LockLeft(float steering)
{
    return 1.0f - std::fmin(1.0f, std::fabs(steering));
}

// The push with its part across the car's way towards the side it steers to no more than `most`. A
// steering above 0 is to the right, turning the car about -y.
Vec3 NoTighterPush(const Vec3& push, const Vec3& moving, float speed, float steering, float most)
{
    if (speed < kRolling || steering == 0.0f) {
        return push;
    }
    const Vec3 inside = Vec3(-moving.z, 0.0f, moving.x) * (std::copysign(1.0f, steering) / speed);
    const float towards = push.Dot(inside);
    return towards > most ? push - inside * (towards - most) : push;
}

// The part of the push that slows the car along the way it moves, no more than stops it within a step:
// near another vehicle that is all the claims do, since a car slowed on its way cannot hit the other
// any harder for it.
Vec3 BrakingPart(const Vec3& push, const Vec3& moving, float speed)
{
    if (speed < kRolling) {
        return Vec3();
    }
    const Vec3 along = moving / speed;
    const float slowing = std::fmin(-push.Dot(along), speed / kStep);
    return slowing > 0.0f ? along * -slowing : Vec3();
}

}  // namespace

bool SteerTowardsOwnersClaim(CVehicle* vehicle, void* /*data*/)
{
    if (!vehicle || !vehicle->alive || !vehicle->IsDrivenForItsOwner() || vehicle->IsDrone()) {
        return true;
    }
    SPhysicsState& state = vehicle->physicsState;
    const dBodyID body = state.body;
    auto& car = static_cast<CWheeledVehicle&>(*vehicle);
    Vec3 claimed;
    if (!body || !dBodyIsEnabled(body) || !vehicle->definition || !vehicle->ClaimedPlaceNow(&claimed)) {
        return true;
    }
    const ox::Quaternion facing = FromOdeQuaternion(dBodyGetQuaternion(body));
    // A claim off the valley's ground steers nothing: no car gets there, and one at the edge of what a
    // float holds would push the body by more than a float holds.
    if (!StandsOnItsWheels(car, facing) || !IsOnTheLevelsGround(claimed)) {
        return true;
    }
    const Vec3 place = FromOdeVector(dBodyGetPosition(body)) + QuaternionRotateVector(facing, state.geomOffset);
    const Vec3 moving = Across(FromOdeVector(dBodyGetLinearVel(body)));
    const float topSpeed = TopSpeed(car);
    const Vec3 wanted = CappedLength(Across(vehicle->ownerClaim.velocity), topSpeed);
    // What the push may do along the car's way is settled before the tyres' cap, so that a large part
    // along it, which the engine's rule then takes away, does not crowd out the part across it.
    const Vec3 push = Across(claimed - place) * kPlaceSpring + (wanted - moving) * kPlaceDamping;
    const float speed = moving.Length();
    const float mass = TotalMass(car, body);
    if (IsNearAnotherVehicle(*vehicle)) {
        const Vec3 braking = CappedLength(BrakingPart(push, moving, speed), kMostPush);
        dBodyAddForce(body, braking.x * mass, 0.0, braking.z * mass);
        return true;
    }
    const float forwards = moving.Dot(QuaternionRotateVector(facing, Vec3(0.0f, 0.0f, 1.0f)));
    const float lockLeft = LockLeft(car.steering);
    const Vec3 steer =
        NoTighterPush(CappedLength(AlongTheWayAsItsEngine(car, push, moving, speed, forwards, mass), kMostPush), moving,
                      speed, car.steering, kMostPush * lockLeft);
    dBodyAddForce(body, steer.x * mass, 0.0, steer.z * mass);

    const float spin = static_cast<float>(dBodyGetAngularVel(body)[1]);
    const float turn = Wrapped(Yaw(vehicle->ownerClaim.orientation) - Yaw(facing)) * kHeadingSpring +
                       (vehicle->ownerClaim.angularVelocity.y - spin) * kHeadingDamping;
    const float inertia = static_cast<float>(MassOf(body).I[5]);
    const float capped = std::fmax(-kMostTurn, std::fmin(kMostTurn, turn));
    // A steering above 0 turns the car about -y: only a turn that way tightens it.
    const bool tightens = car.steering != 0.0f && capped * car.steering < 0.0f;
    dBodyAddTorque(body, 0.0, capped * (tightens ? lockLeft : 1.0f) * inertia, 0.0);
    return true;
}

}  // namespace gd
