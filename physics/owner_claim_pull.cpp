#include "physics/owner_claim_pull.h"

#include "base/timer.h"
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
// At most half of what the tyres' grip gives (friction 1.5 times gravity's 9.81): a car's own engine
// accelerates it at about 5.5.
constexpr float kMostPush = 5.0f;
// The turn about the upright towards the claimed heading, per unit of the body's inertia about it.
constexpr float kHeadingSpring = 6.0f;
constexpr float kHeadingDamping = 5.0f;
constexpr float kMostTurn = 3.0f;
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

// The car's top speed with turbo: where its driven wheels turn at the engine's most, one and a half
// times.
float TopSpeed(const CWheeledVehicle& car)
{
    float top = 0.0f;
    for (const CWheel* wheel : car.wheels) {
        if (wheel->driveFactor > 0.0f) {
            top = std::fmax(top, car.definition->fMaxRPM * wheel->GetRadius());
        }
    }
    return top * CVehicle::kTurboBoost;
}

Vec3 CappedLength(const Vec3& v, float most)
{
    const float length = v.Length();
    return length > most ? v * (most / length) : v;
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
    if (!body || !dBodyIsEnabled(body) || !vehicle->definition || IsNearAnotherVehicle(*vehicle) ||
        !vehicle->ClaimedPlaceNow(GetTimer().GetTime(), &claimed)) {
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
    Vec3 push = CappedLength(Across(claimed - place) * kPlaceSpring + (wanted - moving) * kPlaceDamping, kMostPush);
    // The claims steer a car at its top speed, never beyond it.
    const float speed = moving.Length();
    if (speed >= topSpeed && push.Dot(moving) > 0.0f) {
        const Vec3 along = moving / speed;
        push = push - along * push.Dot(along);
    }
    const float mass = TotalMass(car, body);
    dBodyAddForce(body, push.x * mass, 0.0, push.z * mass);

    const float spin = static_cast<float>(dBodyGetAngularVel(body)[1]);
    const float turn = Wrapped(Yaw(vehicle->ownerClaim.orientation) - Yaw(facing)) * kHeadingSpring +
                       (vehicle->ownerClaim.angularVelocity.y - spin) * kHeadingDamping;
    const float inertia = static_cast<float>(MassOf(body).I[5]);
    dBodyAddTorque(body, 0.0, std::fmax(-kMostTurn, std::fmin(kMostTurn, turn)) * inertia, 0.0);
    return true;
}

}  // namespace gd
