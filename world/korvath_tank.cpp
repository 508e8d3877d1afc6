/*
 * Drives the Korvath: a tracked hull with weapons, two repairable parts, four sounds and grinder
 * emitters. SetVehicleType, called by the constructor, builds the model, parts and weapons once
 * from the definitions. Respawn adds the physics body, sounds and emitters, and OnReset takes the
 * sounds and emitters away again. The running work arrives as messages, which HandleMessage passes
 * to the track, hull, sound and network updates. Hull health and the parts' alive flags set
 * maxSpeed and sightRadius, and the reduced speed goes on to the track model.
 */
#include "world/korvath_tank.h"

#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/tracked_model.h"
#include "world/korvath_part.h"
#include "world/weapon.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <cmath>

namespace gd {

namespace {

constexpr std::int32_t kLastMountGroup = 4;
constexpr std::int32_t kLoudVolume = 255;
constexpr std::int32_t kTankVolume = 160;
constexpr std::int32_t kSoundMode = 1;
constexpr std::int32_t kRumbleMode = 256;
constexpr float kSpinningGrinderDrop = 2.0f;
constexpr float kParticlesPerTrackSpeed = 100.0f;
constexpr float kRegenInterval = 1.0f;
constexpr float kCrippledFactor = 0.5f;
// Where the engine sits in the hull, in the tank's frame.
const Vec3 kEngineOffset(-2.089f, 12.951f, -38.356f);

// The top speed's share at the hull's share of health.
float SpeedByHealth(float ratio)
{
    // Used for a damaged hull only, so full speed is not among the results: 50% health gives 0.6,
    // and below 6% the tank stands still while it is still alive.
    if (ratio >= 0.51f) {
        return 0.75f;
    }
    if (ratio >= 0.26f) {
        return 0.6f;
    }
    if (ratio >= 0.06f) {
        return 0.4f;
    }
    return 0.0f;
}

}  // namespace

CKorvathTank::CKorvathTank(std::uint8_t vehicleSlot) : CVehicle(vehicleSlot)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    SetVehicleType(kVehicleClassKorvath);
    geomData.material = 1;
    geomData.collisionClass = kCollisionKorvath;
    screenName = "Korvath";
    damageable = true;
    side = 2;
}

CKorvathTank::~CKorvathTank()
{
    for (CWeapon* weapon : weapons) {
        delete weapon;
    }
    // The parts go before the hull model, since their own models were attached to it.
    delete pipes;
    delete radar;
    if (model) {
        model->RemoveFromWorld();
        delete model;
    }
    model = nullptr;
    trackedModel = nullptr;
    ReleaseGrinders();
    if (CAudioSystem* audio = GetAudioSystem()) {
        // The sounds are members of the tank, so the audio system must drop its pointers before
        // they vanish with it.
        for (SSoundInstance* sound : Sounds()) {
            if (sound->bRegistered) {
                audio->UnregisterSound(sound);
            }
        }
    }
    Detach();
}

bool CKorvathTank::SetVehicleType(std::int32_t type)
{
    const SVehicleDefinition* typeDefinition = DefinitionOfClass(type);
    // A set korvathDefinition marks a tank that is already built; building again would replace the
    // model and parts without freeing the first ones. An unknown type is refused before anything
    // changes.
    if (korvathDefinition || !typeDefinition) {
        return false;
    }
    vehicleType = type;
    definition = typeDefinition;
    maxHealth = static_cast<float>(definition->iMaxHealth);
    health = maxHealth;
    armourType = definition->armourType;
    maxSpeed = definition->fMaxSpeed;
    sightRadius = definition->fSightRadius;
    korvathDefinition = &GetWorldDefinitions().korvathDef;
    const SKorvathDefinition& d = *korvathDefinition;
    trackedModel = new CTrackedModel({d.fPodOffset0, d.fPodOffset1, d.fPodOffset2, d.fPodOffset3});
    model = trackedModel;
    trackedModel->Load(definition->strModelPath);
    // The part's constructor hangs its models on the tank, so the tracked model is created and
    // loaded first.
    radar = new CKorvathPart(this, CKorvathPart::kRadar, d.strRadarModelPath, d.strRadarDamagePath, d.vRadarOffset,
                             d.fRadarMaxHealth, d.iRadarArmourType);
    pipes = new CKorvathPart(this, CKorvathPart::kPipes, d.strPipesModelPath, d.strPipesDamagePath, d.vPipesOffset,
                             d.fPipesMaxHealth, d.iPipesArmourType);
    CreateWeapons();
    return true;
}

void CKorvathTank::CreateWeapons()
{
    for (const SKorvathWeaponMount& mount : korvathDefinition->weaponMounts) {
        // Frames 0 to 4 are accepted. A skipped mount leaves no gap: if the second of three is
        // refused, the third becomes weapon 1.
        if (!IsKorvathWeaponKind(mount.weaponType) || mount.iAttachFrame < 0 || mount.iAttachFrame > kLastMountGroup) {
            continue;
        }
        auto* weapon =
            new CWeapon(this, mount.weaponType, static_cast<std::uint8_t>(weapons.size()), mount.iAttachFrame,
                        mount.vOffset, mount.vRotation, mount.fYawMin, mount.fYawMax, mount.fPitchMin, mount.fPitchMax);
        weapon->SetFiring(false);
        weapons.push_back(weapon);
    }
}

CWeapon* CKorvathTank::GetWeapon(std::int32_t index)
{
    // Only the low byte counts: 257 picks slot 1, and -1 becomes 255, which yields null unless
    // that many weapons exist.
    const auto slot = static_cast<std::size_t>(index & 0xff);
    return slot < weapons.size() ? weapons[slot] : nullptr;
}

void CKorvathTank::SetWeaponFiring(std::int32_t index, bool firing)
{
    if (CWeapon* weapon = GetWeapon(index)) {
        weapon->SetFiring(firing);
    }
}

void CKorvathTank::SetWeaponTrigger(std::int32_t index, bool pressed)
{
    if (CWeapon* weapon = GetWeapon(index)) {
        weapon->SetTrigger(pressed);
    }
}

void CKorvathTank::UpdateBody()
{
    GetPhysics()->CreateKorvath(*this);
}

std::array<SSoundInstance*, 4> CKorvathTank::Sounds()
{
    return {&engineSound, &rumbleSound, &tracksSound, &grinderSound};
}

Vec3 CKorvathTank::EngineSoundPosition() const
{
    return position + QuaternionRotateVector(orientation, kEngineOffset);
}

void CKorvathTank::Respawn()
{
    UpdateBody();
    if (CAudioSystem* audio = GetAudioSystem()) {
        const SKorvathDefinition& d = *korvathDefinition;
        audio->AttachSample(d.strEngineSound, &engineSound);
        audio->AttachSample(d.strRumbleSound, &rumbleSound);
        audio->AttachSample(d.strTracksSound, &tracksSound);
        audio->AttachSample(d.strGrinderSound, &grinderSound);
        engineSound.iVolume = kTankVolume;
        engineSound.iPriority = kSoundMode;
        // The engine sound gets a position of its own because the engine sits away from the tank's
        // origin; the other three are tied to the entity.
        engineSound.vPosition = EngineSoundPosition();
        rumbleSound.iVolume = kLoudVolume;
        rumbleSound.iPriority = kRumbleMode;
        for (SSoundInstance* sound : {&tracksSound, &grinderSound}) {
            sound->iVolume = kTankVolume;
            sound->iPriority = kSoundMode;
        }
        for (SSoundInstance* sound : {&rumbleSound, &tracksSound, &grinderSound}) {
            sound->pEntity = this;
        }
        for (SSoundInstance* sound : Sounds()) {
            audio->RegisterSound(sound);
        }
    }
    if (!trackedModel) {
        return;
    }
    for (std::size_t i = 0; i < kGrinderCount; ++i) {
        const auto pod = static_cast<std::int32_t>(i);
        // Fills the slots without freeing what they hold, so ReleaseGrinders has to run between
        // two spawns. Slots below kPodCount belong to the track units, the one at kPodCount to the
        // spinning part.
        grinderEmitters[i] = StartEntityEmitter(
            "Effect_particle_grinder", pod < CTrackedModel::kPodCount ? trackedModel->GetTrackUnitPosition(pod)
                                                                      : trackedModel->GetSpinningPartPosition());
    }
}

void CKorvathTank::OnReset()
{
    if (CAudioSystem* audio = GetAudioSystem()) {
        for (SSoundInstance* sound : Sounds()) {
            audio->UnregisterSound(sound);
        }
    }
    // The next spawn builds the emitters afresh.
    ReleaseGrinders();
}

void CKorvathTank::ReleaseGrinders()
{
    for (CParticleEmitter*& emitter : grinderEmitters) {
        // Clearing the slot lets the methods that use the emitters skip it, and makes a second
        // release, from the destructor after OnReset, harmless.
        delete emitter;
        emitter = nullptr;
    }
}

bool CKorvathTank::HandleMessage(const SMessage& message)
{
    switch (message.iId) {
    case kMsgDrive:
        UpdateTracks(message.FloatArgument());
        return true;
    case kMsgPhysicsStep:
        UpdateHull(message.FloatArgument());
        return true;
    case kMsgSoundPositions:
        UpdateSounds();
        return true;
    case kMsgNetworkEffects:
        SendNetworkState(message.FloatArgument());
        return true;
    default:
        return CVehicle::HandleMessage(message);
    }
}

void CKorvathTank::UpdateTracks(float dt)
{
    if (!alive) {
        return;
    }
    UpdateControls(dt);
    PushBodyIfDirty();
    if (!trackedModel) {
        return;
    }
    for (std::int32_t pod = 0; pod < CTrackedModel::kPodCount; ++pod) {
        CParticleEmitter* emitter = grinderEmitters[static_cast<std::size_t>(pod)];
        if (!emitter) {
            continue;
        }
        const CTrackUnit& unit = trackedModel->GetTrackUnit(pod);
        Vec3 p = trackedModel->GetTrackUnitPosition(pod);
        p.y -= unit.GetHeightOffset();
        // The absolute value lets a negative track speed throw particles too. The count is cut to
        // a whole number: with dt 0.025, speed 4 gives 10 and speed 0.2 gives 0.
        emitter->SetEmitCount(
            static_cast<std::int32_t>(std::fabs(unit.GetTrackSpeed()) * dt * kParticlesPerTrackSpeed));
        emitter->Move(p, dt);
    }
    if (CParticleEmitter* spinning = grinderEmitters[CTrackedModel::kPodCount]) {
        spinning->Move(trackedModel->GetSpinningPartPosition() - Vec3(0.0f, kSpinningGrinderDrop, 0.0f), dt);
    }
}

void CKorvathTank::UpdateHull(float dt)
{
    if (!alive) {
        return;
    }
    // Parts come first, so one repaired in this step already counts in the two factors below.
    pipes->UpdatePart(dt);
    radar->UpdatePart(dt);
    const float speedFactor = pipes->alive ? 1.0f : kCrippledFactor;
    // Sight and speed start from the definition on every step, so the reductions do not pile up.
    sightRadius = definition->fSightRadius * (radar->alive ? 1.0f : kCrippledFactor);
    maxSpeed = definition->fMaxSpeed;
    const auto most = static_cast<float>(definition->iMaxHealth);
    if (health < most) {
        // Regeneration starts from 0, not from a debt left by a heavy hit.
        if (health < 0.0f) {
            health = 0.0f;
        }
        regenTimer += dt;
        maxSpeed = definition->fMaxSpeed * SpeedByHealth(health / most);
        if (regenTimer > kRegenInterval) {
            regenTimer = 0.0f;
            // The timer restarts everywhere, but only the authority adds health. The rate is a
            // share of the maximum: 0.01 of 1000 adds 10 each time, and fmin stops at the maximum.
            if (GetWorldNetwork().IsAuthority()) {
                health = std::fmin(health + most * korvathDefinition->fHullRegenRate, most);
                healthChanged = true;
            }
        }
    }
    // At 40% health with the pipes down, the tank keeps 0.6 x 0.5 = 0.3 of the definition's speed.
    maxSpeed *= speedFactor;
    UpdateModelTransform();
    if (trackedModel) {
        // Avoids a division by zero for a definition without a top speed, which passes 0 on to the
        // tracks.
        const float relative = definition->fMaxSpeed != 0.0f ? maxSpeed / definition->fMaxSpeed : 0.0f;
        trackedModel->Update(dt, steering, relative * throttle);
    }
}

void CKorvathTank::UpdateSounds()
{
    CAudioSystem* audio = GetAudioSystem();
    if (!audio) {
        return;
    }
    engineSound.vPosition = EngineSoundPosition();
    for (SSoundInstance* sound : Sounds()) {
        sound->vVelocity = velocity;
        sound->fDistance = cameraDistanceSquared;
        // Puts back a sound that has dropped out of the audio system's list since Respawn.
        if (!sound->bRegistered) {
            audio->RegisterSound(sound);
        }
    }
}

void CKorvathTank::SendNetworkState(float dt)
{
    CWorldNetwork& network = GetWorldNetwork();
    if (!network.IsServer()) {
        return;
    }
    // Time adds up on frames that do not send as well, so an overdue update leaves on the first
    // frame without a physics step.
    sendTimer += dt;
    // The wheeled vehicles send on stepping frames; the tank on the frames between.
    if (GetPhysics()->SteppedThisFrame() || sendTimer <= sendInterval) {
        return;
    }
    network.SendVehicleMotion(*this);
    // Motion goes out every time, health only after a change.
    if (healthChanged) {
        network.SendKorvathHealth(0, health);
        healthChanged = false;
    }
    sendTimer = 0.0f;
}

void CKorvathTank::SetPartHealth(std::int32_t part, float partHealth)
{
    CStaticEntity* target = nullptr;
    // The ids match those given to SendKorvathHealth: 0 hull, 1 radar, 2 pipes. Any other id
    // leaves the target null and is ignored.
    if (part == 0) {
        target = this;
    } else if (part == CKorvathPart::kRadar) {
        target = radar;
    } else if (part == CKorvathPart::kPipes) {
        target = pipes;
    }
    // SetHealth refuses a value that is not finite.
    if (target) {
        target->SetHealth(partHealth);
    }
}

void CKorvathTank::RenderGrinders()
{
    for (CParticleEmitter* emitter : grinderEmitters) {
        // The slots are empty from OnReset until the next Respawn.
        if (emitter) {
            emitter->Render();
        }
    }
}

}  // namespace gd
