/*
 * Runs a wheeled vehicle from the messages it is sent: one turns the controls into engine torque
 * for the wheels, another reads the wheels back after physics and applies contact damage and
 * righting, and others serve drawing, sound, network and death. SetVehicleType has to come before
 * Respawn, which reads the definition and the model it sets without a check. Drive zeroes
 * korvathContactTime and UpdateWheels charges what it holds. The vehicle owns its weapon, model
 * and wheels and frees them itself.
 */
#include "world/wheeled_vehicle.h"

#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/wheeled_model.h"
#include "skel/shell_report.h"
#include "world/definition_records.h"
#include "world/vehicle_placement.h"
#include "world/vehicle_resting_height.h"
#include "world/weapon.h"
#include "world/wheel.h"
#include "world/world_ai.h"
#include "world/world_definitions.h"
#include "world/world_network.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace gd {

namespace {

constexpr std::int32_t kNoWeapon = -1;
constexpr float kCounterBrakeTorque = 100.0f;
constexpr float kOppositeWithin = 0.1f;
// Rolling forwards slower than this, a car counts as standing.
constexpr float kStandingSpeed = 0.5f;
constexpr float kFrequencyPerWheelSpeed = 0.0078740157f * 70000.0f;
constexpr float kIdleFrequency = 35000.0f;
// Tipped more than 60 degrees from upright, a car lies on its side or roof; after this long there it
// is righted, so that no car, a bot's above all, is left on its roof for the rest of the game.
constexpr float kOverturnedUp = 0.5f;
constexpr float kOverturnedSeconds = 3.0f;

}  // namespace

CWheeledVehicle::CWheeledVehicle(std::uint8_t vehicleSlot, std::uint8_t index) : CVehicle(vehicleSlot)
{
    listIndex = index;
    geomData.material = 1;
    // Heard only once the vehicle has been in play a while.
    engineSound.bEnabled = false;
}

CWheeledVehicle::~CWheeledVehicle()
{
    DeleteWeapon();
    DeleteModel();
    RemoveWheels();
    CAudioSystem* audio = GetAudioSystem();
    // The audio system was given the address of engineSound, a member of this object, so the sound
    // has to be taken back before the memory goes.
    if (audio && engineSound.bRegistered) {
        audio->UnregisterSound(&engineSound);
    }
}

bool CWheeledVehicle::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgDraw:
        RenderEffects();
        return true;
    case kMsgDrive:
        if (alive) {
            const float dt = message.FloatArgument();
            UpdateControls(dt);
            EaseIntoServersWord(dt);
            EaseTowardsHostsState(dt);
            PushBodyIfDirty();
            Drive(dt);
        }
        return true;
    case kMsgPhysicsStep:
        UpdateWheels(message.FloatArgument());
        return true;
    case kMsgDeathCheck:
        // Contact damage only lowers health to 0; the death itself is settled here, and only for a
        // vehicle still alive.
        if (health <= 0.0f && alive) {
            OnDestroyed();
        }
        return true;
    case kMsgSoundPositions:
        UpdateEngineSound();
        return true;
    case kMsgNetworkEffects:
        SendNetworkState(message.FloatArgument());
        return true;
    default:
        return CVehicle::HandleMessage(message);
    }
}

void CWheeledVehicle::DeleteWeapon()
{
    delete weapon;
    weapon = nullptr;
}

// Both pointers name the same object after SetVehicleType, so it is deleted once and both are
// cleared.
void CWheeledVehicle::DeleteModel()
{
    if (model) {
        model->RemoveFromWorld();
        delete model;
    }
    model = nullptr;
    wheeledModel = nullptr;
}

bool CWheeledVehicle::SetVehicleType(std::int32_t type)
{
    const SVehicleDefinition* typeDefinition = DefinitionOfClass(type);
    // The class is looked up before anything is freed: an unknown one returns false and leaves the
    // vehicle its old weapon, model and definition.
    if (!typeDefinition) {
        return false;
    }
    DeleteWeapon();
    DeleteModel();
    vehicleType = type;
    definition = typeDefinition;
    if (type == kVehicleClassHeavy) {
        turboLevel = 0.0f;
    }
    maxHealth = static_cast<float>(definition->iMaxHealth);
    maxSpeed = definition->fMaxSpeed;
    health = maxHealth;
    damageable = true;
    armourType = definition->armourType;
    turboCostPerSec = definition->fTurboCostPerSec;
    turboRechargePerSec = definition->fTurboRechargePerSec;
    sightRadius = definition->fSightRadius;
    if (type == kVehicleClassObjective) {
        screenName = definition->strScreenName;
    }
    wheeledModel = new CWheeledModel();
    model = wheeledModel;
    wheeledModel->InitFromDefinition(definition->strModelPath, definition->uiNumWheels, definition->fSuspensionHeight);
    if (definition->defaultWeapon != kNoWeapon) {
        weapon = new CWeapon(this, definition->defaultWeapon, 0, 0, definition->vWeaponOffset, Vec3(),
                             definition->fWeaponYawMin, definition->fWeaponYawMax, definition->fWeaponPitchMin,
                             definition->fWeaponPitchMax);
    }
    return true;
}

void CWheeledVehicle::Respawn()
{
    // A definition may ask for more wheels than its model has: only the model's are built. A drone flies:
    // its body gets no wheels (UpdateBody), so none are made that nothing would set up.
    std::size_t wanted = vehicleType == kVehicleClassDrone ? 0 : definition->uiNumWheels;
    std::size_t available = 0;
    while (available < wanted && wheeledModel->GetWheel(static_cast<std::int32_t>(available))) {
        ++available;
    }
    if (available < wanted) {
        ShellReportWarning(("Vehicle class " + std::to_string(vehicleType) + " asks for " + std::to_string(wanted) +
                            " wheels; its model \"" + definition->strModelPath + "\" has " + std::to_string(available) +
                            ": only those are built")
                               .c_str());
        wanted = available;
    }
    // Wheels the vehicle already has are kept and only the shortfall is made; UpdateBody then sets
    // them all up again.
    while (wheels.size() < wanted) {
        wheels.push_back(new CWheel());
    }
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        // The last two wheels raise dust: of four, those at 2 and 3, since 2 + 2 >= 4. Adding to
        // the index, rather than taking 2 from the unsigned size, avoids a wrap when there are
        // fewer than two wheels.
        wheels[i]->SetDust(i + 2 >= wheels.size());
    }
    UpdateBody();
    CAudioSystem* audio = GetAudioSystem();
    if (audio) {
        audio->AttachSample(definition->strEngineSound, &engineSound);
        engineSound.pEntity = this;
        engineSound.iVolume = kEngineVolume;
        engineSound.iPriority = kEngineSoundMode;
        audio->RegisterSound(&engineSound);
    }
}

void CWheeledVehicle::PutWheelsAtSteering(float steering)
{
    for (CWheel* wheel : wheels) {
        wheel->PutSteerAt(steering);
    }
}

void CWheeledVehicle::UpdateBody()
{
    SEntityPose pose;
    pose.position = position;
    pose.orientation = orientation;
    CPhysics* physics = GetPhysics();
    // The chassis comes before the wheels, because each wheel's Init is handed the vehicle's
    // physics state to build its joint against, and the space its geometry goes into.
    physics->CreateVehicle(physicsState, geomData, pose, *definition, model ? model->GetCollisionMesh() : nullptr,
                           vehicleType);
    if (vehicleType == kVehicleClassDrone) {
        return;
    }
    engine.SetEngineTorque(definition->fEngineTorque);
    engine.SetMaxRPM(definition->fMaxRPM);
    engine.SetBrakePower(definition->fBrakePower);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        CWheel& wheel = *wheels[i];
        wheel.Init(this, wheeledModel, static_cast<std::int32_t>(i), definition->fWheelMass, physicsState.space);
        // Init resets the steering, drive and brake factors, so they are set after it. Wheels 0
        // and 1 steer and take the larger share of the brake: a brake torque of 100 becomes 75 on
        // each of them and 25 on each of the others. Without four-wheel drive they get no engine
        // torque.
        wheel.SetSteerFactor(i < 2 ? 1.0f : 0.0f);
        wheel.SetBrakeFactor(i < 2 ? 0.75f : 0.25f);
        wheel.SetDriveFactor(definition->b4WD || i >= 2 ? 1.0f : 0.0f);
        wheel.SetSuspension(definition->fSpringStiffness, definition->fSpringDamping, 0.01f);
    }
}

CWeapon* CWheeledVehicle::GetWeapon(std::int32_t index)
{
    // Only the low byte of the index counts, so 256 finds the weapon just as 0 does.
    return (index & 0xff) == 0 ? weapon : nullptr;
}

Vec3 CWheeledVehicle::GetWeaponPosition() const
{
    return weapon ? weapon->GetMuzzlePosition() : position;
}

Vec3 CWheeledVehicle::GetWeaponUp() const
{
    return weapon ? weapon->GetMuzzleUp() : up;
}

Vec3 CWheeledVehicle::GetWeaponAt() const
{
    return weapon ? weapon->GetMuzzleDirection() : at;
}

std::int32_t CWheeledVehicle::GetAmmo() const
{
    return weapon ? weapon->ammo : 0;
}

float CWheeledVehicle::GetProjectileSpeed() const
{
    if (!weapon || !weapon->definition) {
        return 0.0f;
    }
    const std::vector<SWeaponEffect>& effects = GetWorldDefinitions().weaponEffects;
    const std::int32_t slot = weapon->weaponEffect;
    // An effect index outside the table gives a speed of 0, the same answer as having no weapon.
    return slot >= 0 && static_cast<std::size_t>(slot) < effects.size() ? effects[static_cast<std::size_t>(slot)].fSpeed
                                                                        : 0.0f;
}

void CWheeledVehicle::OnReset()
{
    RemoveWheels();
    CAudioSystem* audio = GetAudioSystem();
    if (audio) {
        audio->UnregisterSound(&engineSound);
    }
}

void CWheeledVehicle::RemoveWheels()
{
    for (CWheel* wheel : wheels) {
        wheel->SetDust(false);
        delete wheel;
    }
    wheels.clear();
}

void CWheeledVehicle::RenderEffects()
{
    for (CWheel* wheel : wheels) {
        if (CParticleEmitter* dust = wheel->GetDustEmitter()) {
            dust->Render();
        }
    }
    if (weapon) {
        weapon->DrawEmitter();
    }
}

float CWheeledVehicle::CounterBrake(float brake) const
{
    const Vec3 heading = QuaternionRotateVector(orientation, Vec3(0.0f, 0.0f, 1.0f));
    // Reverse held on a car that stands or already backs drives it back: the engine's brake would hold
    // the front wheels and leave the rear ones too little torque to move it.
    if (reverse && !forward && velocity.Dot(heading) < kStandingSpeed) {
        return 0.0f;
    }
    // A zero velocity has no direction to normalise, so it is answered before the comparison with
    // the heading.
    if (velocity.IsZero()) {
        return brake;
    }
    // This is the cosine of the angle between heading and motion: 1 rolling straight ahead, -1
    // straight back. The strong brake applies within 0.1 of the direction opposed to the pedal,
    // about 26 degrees. With reverse held, a car sliding 30 degrees off its heading has 0.87 and
    // keeps the engine's own brake.
    const float along = heading.Dot(velocity.Normalised());
    if (reverse && std::fabs(along - 1.0f) < kOppositeWithin) {
        return kCounterBrakeTorque;
    }
    if (forward && std::fabs(along + 1.0f) < kOppositeWithin) {
        return kCounterBrakeTorque;
    }
    return brake;
}

void CWheeledVehicle::Drive(float dt)
{
    if (alive) {
        age += dt;
        if (age > kSoundEnabledAfter) {
            engineSound.bEnabled = true;
        }
    }
    // Zeroed ahead of the early returns below, so a vehicle outside full physics or a drone does
    // not carry old contact time into UpdateWheels and pay for it again.
    korvathContactTime = 0.0f;
    if (physicsState.physicsLod != kPhysicsLodFull) {
        for (CWheel* wheel : wheels) {
            // Without full physics the wheels emit no new dust, but their emitters are still moved
            // along with them.
            wheel->UpdateDustRate(false);
            wheel->MoveDust(dt);
        }
        return;
    }
    if (vehicleType == kVehicleClassDrone) {
        return;
    }
    engine.SetThrottle(throttle);
    wheelSpeedScratch = FLT_MIN;
    for (CWheel* wheel : wheels) {
        wheel->SetSteering(steering);
        // This reads the motor's target, not the measured spin, and so the value ApplyDrive set on
        // an earlier call. The torque has to be known before ApplyDrive can run, which is why the
        // wheels are gone through twice.
        wheelSpeedScratch = std::fmax(wheelSpeedScratch, wheel->GetDriveSpeed());
    }
    engine.Update(dt);
    const float torque = engine.GetTorque(wheelSpeedScratch);
    const float target = engine.GetTargetRPM();
    const float brake = CounterBrake(engine.GetBrakeTorque());
    wheelSpeedScratch = FLT_MAX;
    for (CWheel* wheel : wheels) {
        wheelSpeedScratch = std::fmin(wheelSpeedScratch, wheel->GetDriveSpeed());
        wheel->ApplyDrive(torque, target, brake, dt);
    }
}

void CWheeledVehicle::UpdateWheels(float dt)
{
    if (!alive) {
        return;
    }
    // Wheels that are not simulated here take their position from the model in Sync, so the model
    // is moved first.
    UpdateModelTransform();
    const bool stepped = GetPhysics()->SteppedThisFrame();
    for (CWheel* wheel : wheels) {
        // ApplyDrive clears inContact on every drive and only a physics step sets it again.
        // Syncing on a frame without a step would copy that cleared flag into grounded, and a
        // wheel standing on the ground would lose its engine torque and have its steering held as
        // if in the air.
        if (stepped) {
            wheel->Sync(dt);
            wheeledModel->UpdateWheel(wheel->wheelIndex, wheel->position, wheel->GetSteerAngle(), wheel->speed);
        }
        wheel->MoveDust(dt);
    }
    if (korvathContactTime != 0.0f) {
        ApplyKorvathContactDamage();
    }
    RightIfOverturned(dt);
}

void CWheeledVehicle::RightIfOverturned(float dt)
{
    // Only a simulated car tips over: away from full simulation the ground follow keeps a car upright.
    if (!IsSimulatedHere() || physicsState.physicsLod != kPhysicsLodFull || vehicleType == kVehicleClassDrone ||
        up.y >= kOverturnedUp) {
        // The time has to be unbroken: after 2.9 s on the roof, a single frame above the limit
        // starts the count from 0 again.
        overturnedTime = 0.0f;
        return;
    }
    overturnedTime += dt;
    if (overturnedTime < kOverturnedSeconds) {
        return;
    }
    // Restarted before the car is put down, so one that ends up overturned again waits the full
    // time before the next try.
    overturnedTime = 0.0f;
    ox::Quaternion upright = orientation;
    AlignUpVector(upright, Vec3(0.0f, 1.0f, 0.0f), 0.0f);
    Vec3 place = position;
    place.y = RestingHeight(*this, place, upright);
    // One lying on or against another car goes down beside it, at the nearest free place: put down
    // where it lay it stood inside the other, and the two were thrown apart onto its roof again.
    if (HullOverlapWithVehicles(*this, place, upright) > 0.0f) {
        place = GetWorldAI().FindFreeSpawnPosition(place, VehicleReach(*this));
        // The height was worked out for the old place, so it is found again for the ground at the
        // new one.
        place.y = RestingHeight(*this, place, upright);
    }
    PutDownAtRest(place, upright);
}

void CWheeledVehicle::ApplyKorvathContactDamage()
{
    // Only the authority takes health away; the changed flag then has SendNetworkState pass the
    // new value on.
    if (!GetWorldNetwork().IsAuthority() || !alive || !damageable) {
        return;
    }
    // A contact time of 0.5 at a fCollideDPS of 20 takes 10 health. The result is held at 0, which
    // is enough for the death check to act on.
    health -= korvathContactTime * GetWorldDefinitions().korvathDef.fCollideDPS;
    if (health < 0.0f) {
        health = 0.0f;
    }
    healthChanged = true;
}

std::int32_t CWheeledVehicle::EngineSoundFrequency() const
{
    // A standing wheel gives 35000. At a wheel speed of 10 the factor of about 551.18 adds 5511.8,
    // and the sum is cut to 40511.
    return static_cast<std::int32_t>(GetFrontWheelSpeed() * kFrequencyPerWheelSpeed + kIdleFrequency);
}

void CWheeledVehicle::UpdateEngineSound()
{
    CAudioSystem* audio = GetAudioSystem();
    if (!alive || !audio) {
        return;
    }
    engineSound.fDistance = cameraDistanceSquared;
    // A sound that is not registered is only registered on this call; its position, velocity and
    // frequency follow on a later one, once the registration has taken hold.
    if (!engineSound.bRegistered) {
        audio->RegisterSound(&engineSound);
        return;
    }
    engineSound.vPosition = position;
    engineSound.vVelocity = velocity;
    audio->SetSoundFrequency(&engineSound, EngineSoundFrequency());
}

void CWheeledVehicle::SendNetworkState(float dt)
{
    CWorldNetwork& network = GetWorldNetwork();
    if (!alive || !network.IsNetworked()) {
        return;
    }
    sendTimer += dt;
    // The timer is zeroed only by a send, so when the interval runs out on a frame without a
    // physics step, the motion goes out on the next frame with one. A health change waits for that
    // same send, while changed equipment goes out at once.
    if (GetPhysics()->SteppedThisFrame() && sendTimer > sendInterval) {
        network.SendVehicleMotion(*this);
        if (healthChanged) {
            network.SendVehicleHealth(*this);
            healthChanged = false;
        }
        sendTimer = 0.0f;
    }
    if (equipmentChanged) {
        network.SendVehicleFlag(*this);
        equipmentChanged = false;
    }
}

CWheel* CWheeledVehicle::FindNearestWheel(const Vec3& point) const
{
    CWheel* nearest = nullptr;
    float best = FLT_MAX;
    for (CWheel* wheel : wheels) {
        const float distance = wheel->position.DistanceSquared(point);
        // Squared distances sort the same way as distances and need no root. The first wheel is
        // taken whatever its distance, so null comes back only when there are no wheels, and on a
        // tie the earlier wheel stays.
        if (!nearest || distance < best) {
            nearest = wheel;
            best = distance;
        }
    }
    return nearest;
}

float CWheeledVehicle::GetFrontWheelSpeed() const
{
    if (wheels.empty() || wheels.front()->angularVelocity.IsZero()) {
        return 0.0f;
    }
    // A length has no sign, so rolling backwards counts the same as forwards. Only the first wheel
    // is asked, and Sync refreshes its angular velocity only while the wheel is simulated here.
    return wheels.front()->angularVelocity.Length();
}

}  // namespace gd
