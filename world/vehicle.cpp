#include "world/vehicle.h"

#include "base/timer.h"
#include "engine/core/quaternion_rotation.h"
#include "physics/dynamics_engine.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/models/model.h"
#include "world/vehicle_placement.h"
#include "world/vehicle_resting_height.h"
#include "world/weapon.h"
#include "world/world_ai.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

namespace gd {

namespace {

constexpr float kThrottleDeadBand = 0.1f;

const ox::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

bool IsIdentity(const ox::Quaternion& q)
{
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

// The yaw a road warrior placed without an orientation gets, facing into the level from its corner.
float CornerYaw(const Vec3& p)
{
    if (p.z > 2036.0f && p.x > 1536.0f) {
        return -0.7853982f * 57.295776f;
    }
    if (p.z > 1536.0f && p.x < 1536.0f) {
        return 1.5707964f * 57.295776f;
    }
    if (p.z < 536.0f && p.x > 1536.0f) {
        return 0.7853982f * 57.295776f;
    }
    return -1.5707964f * 57.295776f;
}

void DecayThrottle(float& throttle, float dt)
{
    if (throttle > kThrottleDeadBand) {
        throttle -= CVehicle::kThrottleDecay * dt;
    } else if (throttle < -kThrottleDeadBand) {
        throttle += CVehicle::kThrottleDecay * dt;
    } else {
        throttle = 0.0f;
    }
}

// Off full simulation the throttle is the car's speed along its heading. Stop on a car that drives
// forwards brakes it at the brake power to a standstill and no further; only a standing or backing
// car is driven backwards, its speed built up as the forward pedal builds it. Braking on through zero
// at the brake power put a braking car into full reverse within a frame.
void BrakeThenBackUp(float& throttle, float dt, const SVehicleDefinition& d)
{
    if (throttle > 0.0f) {
        ApproachClamped(throttle, 1.0f, 0.0f, dt, -d.fBrakePower);
    } else {
        ApproachClamped(throttle, 0.0f, -1.0f, dt, -d.fMaxAcceleration);
    }
}

}  // namespace

void ApproachClamped(float& value, float start, float end, float dt, float rate)
{
    value += rate * (dt < 1.0f ? dt : 1.0f);
    if (start < end) {
        value = value < start ? start : (value > end ? end : value);
    } else if (start > end) {
        value = value > start ? start : (value < end ? end : value);
    }
}

CVehicle::CVehicle(std::uint8_t vehicleSlot) : unowned(GetWorldNetwork().IsAuthority()), slot(vehicleSlot)
{
    alive = false;
    geomData.material = 1;
    geomData.collisionClass = kCollisionNone;
    geomData.owner = this;
    ResetControls();
}

CVehicle::~CVehicle() = default;

bool CVehicle::HandleMessage(const SMessage& message)
{
    if (message.iId != kMsgFullStateToPeer) {
        return CStaticEntity::HandleMessage(message);
    }
    if (alive && message.pArg1) {
        netlib::SPeerId peer = netlib::UNASSIGNED_PLAYER_ID;
        message.pArg1->GetPeerId(&peer);
        GetWorldNetwork().SendVehicleStateTo(peer, *this);
    }
    return true;
}

const SVehicleDefinition* CVehicle::DefinitionOfClass(std::int32_t type)
{
    const std::vector<SVehicleDefinition>& table = GetWorldDefinitions().vehicleDefs;
    if (type < 0 || static_cast<std::size_t>(type) >= table.size()) {
        return nullptr;
    }
    return &table[static_cast<std::size_t>(type)];
}

bool CVehicle::Spawn(std::int32_t type, const Vec3& spawnPosition, const ox::Quaternion& spawnOrientation)
{
    // Peers send spawns: a place that is not finite would go into the body.
    if (inPlay || !spawnPosition.IsFinite() || !IsFinite(spawnOrientation)) {
        return false;
    }
    if (type != -1 && type != vehicleType && !SetVehicleType(type)) {
        return false;
    }
    return PlaceAt(spawnPosition, spawnOrientation);
}

bool CVehicle::PlaceAt(const Vec3& placePosition, const ox::Quaternion& placeOrientation)
{
    if (inPlay) {
        return true;
    }
    if (!model) {
        return false;
    }
    // The machine with authority puts down every vehicle, a client's too, apart from the others; a
    // client puts its own car down where it finds room, and the server may move it from there.
    if (isLocalPlayer || GetWorldNetwork().IsAuthority()) {
        const float reach = VehicleReach(*this);
        bool moved = false;
        if (vehicleType == kVehicleClassDrone) {
            position = placePosition;
        } else {
            const Vec3 free = GetWorldAI().FindFreeSpawnPosition(placePosition, reach);
            moved = free.x != placePosition.x || free.z != placePosition.z;
            position = Vec3(free.x, placePosition.y, free.z);
        }
        orientation = placeOrientation;
        if (IsRoadWarriorClass(vehicleType) && (moved || IsIdentity(placeOrientation))) {
            if (IsIdentity(placeOrientation)) {
                RotateOrientation(orientation, Vec3(0.0f, 1.0f, 0.0f), CornerYaw(position));
            }
            FaceOpenGround(position, reach, orientation);
        }
        if (vehicleType != kVehicleClassDrone) {
            position.y = RestingHeight(*this, position, orientation);
        }
    } else {
        position = placePosition;
        orientation = placeOrientation;
    }
    UpdateModelTransform();
    model->AddToWorld();
    if (health <= 0.0f) {
        health = maxHealth;
    }
    alive = true;
    inPlay = true;
    suicide = false;
    bodyDirty = false;
    lastPosition = position;
    lastOrientation = orientation;
    lastMotionTime = GetTimer().GetTime();
    // A car driven for its owner holds where it was put down until its owner says more.
    ownerClaim = SOwnerClaim{position, orientation, Vec3(), Vec3(), GetDynamicsEngine()->SimulatedSeconds(), 0.0f};
    GetWorldNetwork().SendVehiclePlacement(*this);
    Respawn();
    return true;
}

void CVehicle::PutDownAtRest(const Vec3& placePosition, const ox::Quaternion& placeOrientation)
{
    if (!inPlay || !model) {
        return;
    }
    GetPhysics()->DestroyVehicle(*this);
    position = placePosition;
    orientation = placeOrientation;
    velocity = Vec3();
    angularVelocity = Vec3();
    correctionLeft = Vec3();
    correctionSecondsLeft = 0.0f;
    correctionFramesLeft = 0;
    hostsStateLeft = SHostsStateLeft{};
    bodyDirty = false;
    lastPosition = position;
    lastOrientation = orientation;
    lastMotionTime = GetTimer().GetTime();
    ownerClaim = SOwnerClaim{position, orientation, Vec3(), Vec3(), GetDynamicsEngine()->SimulatedSeconds(), 0.0f};
    UpdateModelTransform();
    UpdateBody();
}

void CVehicle::Reset()
{
    if (!inPlay) {
        return;
    }
    if (model && model->IsInWorld()) {
        model->RemoveFromWorld();
    }
    ResetControls();
    position = Vec3();
    orientation = kIdentity;
    velocity = Vec3();
    angularVelocity = Vec3();
    alive = false;
    bodyDirty = false;
    ownerClaim = SOwnerClaim();
    GetPhysics()->DestroyVehicle(*this);
    inPlay = false;
    GetWorldNetwork().SendVehicleReset(*this);
    OnReset();
}

void CVehicle::ResetControls()
{
    forward = false;
    reverse = false;
    steerLeft = false;
    steerRight = false;
    turbo = false;
    equipmentChanged = false;
    steerLeftAmount = 1.0f;
    steerRightAmount = 1.0f;
    turboLevel = 100.0f;
    throttle = 0.0f;
    steering = 0.0f;
    correctionLeft = Vec3();
    correctionSecondsLeft = 0.0f;
    correctionFramesLeft = 0;
    hostsStateLeft = SHostsStateLeft{};
}

void CVehicle::SetFireButton(bool pressed)
{
    if (CWeapon* weapon = GetWeapon(0)) {
        weapon->SetTrigger(pressed);
    }
}

void CVehicle::SetSteerNegative(bool pressed, float amount)
{
    steerLeft = pressed;
    steerLeftAmount = amount;
}

void CVehicle::SetSteerPositive(bool pressed, float amount)
{
    steerRight = pressed;
    steerRightAmount = amount;
}

void CVehicle::Suicide()
{
    health = 0.0f;
    suicide = true;
}

void CVehicle::UpdateControls(float dt)
{
    if (!alive || !definition) {
        return;
    }
    // The controls of a car driven for its owner are the owner's, ramped as its machine ramps them.
    if (!authority) {
        if (IsDrivenForItsOwner()) {
            FollowOwnersControls(dt);
        }
        return;
    }
    const SVehicleDefinition& d = *definition;
    const bool full = physicsState.physicsLod == kPhysicsLodFull;
    if (forward == reverse) {
        DecayThrottle(throttle, dt);
    } else if (forward) {
        ApproachClamped(throttle, full ? kKeyRampStart : -1.0f, 1.0f, dt, d.fMaxAcceleration);
    } else if (full) {
        ApproachClamped(throttle, -kKeyRampStart, -1.0f, dt, -d.fBrakePower);
    } else {
        BrakeThenBackUp(throttle, dt, d);
    }

    if (steerLeft == steerRight) {
        steering = 0.0f;
    } else if (steerLeft) {
        if (steerLeftAmount == 1.0f) {
            ApproachClamped(steering, -kKeyRampStart, -1.0f, dt, -d.fMaxTurnRate);
        } else {
            ApproachClamped(steering, 0.0f, -steerLeftAmount, dt, -d.fMaxTurnRate);
        }
    } else if (steerRightAmount == 1.0f) {
        ApproachClamped(steering, kKeyRampStart, 1.0f, dt, d.fMaxTurnRate);
    } else {
        ApproachClamped(steering, 0.0f, steerRightAmount, dt, d.fMaxTurnRate);
    }

    // Turbo drives forwards only. A reverse throttle is never boosted (a braking car would shoot off
    // backwards), nor one that both pedals let decay (boosted each frame, it would grow without bound).
    if (turbo && forward && !reverse && throttle > 0.0f) {
        ApproachClamped(turboLevel, 0.0f, 100.0f, dt, turboCostPerSec);
        if (turboLevel > 0.0f) {
            throttle *= kTurboBoost;
        }
    } else {
        ApproachClamped(turboLevel, 0.0f, 100.0f, dt, turboRechargePerSec);
    }
}

void CVehicle::PushBodyIfDirty()
{
    if (alive && bodyDirty) {
        GetPhysics()->PushEntityStateToBody(*this);
        bodyDirty = false;
    }
}

void CVehicle::SetOwnerPeerId(const netlib::SPeerId& peer)
{
    ownerPeer = peer;
    unowned = peer == netlib::UNASSIGNED_PLAYER_ID;
    playerDriven = isLocalPlayer || !unowned;
}

}  // namespace gd
