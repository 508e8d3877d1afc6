/*
 * Builds a drone's sounds, switches its laser and ends it. The constructor allocates both sound
 * instances, and the drone owns them until OnDestroyed or the destructor frees them. In between,
 * the laser methods only register and unregister the targeting sound, so one instance serves every
 * switch. Both pointers are null after death, which is why the laser methods test them before use.
 */
#include "world/drone.h"

#include "physics/physics.h"
#include "presentation/audio/audio_system.h"
#include "presentation/effects/effect_manager.h"
#include "world/weapon.h"
#include "world/world_entity.h"

namespace gd {

namespace {

constexpr float kBlastRadius = 5.0f;
constexpr float kBlastStrength = 4000.0f;

SSoundInstance* NewDroneSound(CDrone& drone, const char* sample, bool oneShot)
{
    auto* sound = new SSoundInstance();
    if (CAudioSystem* audio = GetAudioSystem()) {
        audio->AttachSample(sample, sound);
    }
    sound->bOneShot = oneShot;
    sound->iVolume = CDrone::kSoundVolume;
    sound->pEntity = &drone;
    return sound;
}

// Unregisters the sound when it is listed, then frees it.
void FreeSound(SSoundInstance*& sound)
{
    CAudioSystem* audio = GetAudioSystem();
    // The audio system must let go of the instance before the delete, or it would keep a pointer
    // to freed memory. Taking the pointer by reference leaves the owner with null, so the
    // destructor's call after OnDestroyed has nothing left to free.
    if (sound && sound->bRegistered && audio) {
        audio->UnregisterSound(sound);
    }
    delete sound;
    sound = nullptr;
}

bool IsHeard(const SSoundInstance& sound)
{
    // Either state is enough to keep UpdateLaserSound from registering the instance again.
    return sound.bRegistered || sound.IsSoundPlaying();
}

}  // namespace

CDrone::CDrone(std::uint8_t vehicleSlot, std::uint8_t index) : CWheeledVehicle(vehicleSlot, index)
{
    GetWorld()->AddToGroup(kGroupVehicles, this);
    SetVehicleType(kVehicleClassDrone);
    damageable = true;
    geomData.material = 1;
    geomData.collisionClass = kCollisionKorvath;
    physicsState.physicsLod = kPhysicsLodKinematic;
    side = 2;
    targetingSound = NewDroneSound(*this, "vehicles/drones/vehicle_drone_targeting.wav", false);
    alertSound = NewDroneSound(*this, "vehicles/korvath/vehicle_korvath_missile_alert.wav", true);
}

CDrone::~CDrone()
{
    FreeSounds();
}

void CDrone::FreeSounds()
{
    FreeSound(targetingSound);
    FreeSound(alertSound);
}

void CDrone::StartLaser()
{
    laserOn = true;
    if (CEffectManager* effects = GetEffectManager()) {
        effects->AddDroneLaserBeam(weapon, position, kLaserLength);
    }
    UpdateLaserSound();
}

void CDrone::StopLaser()
{
    laserOn = false;
    if (CEffectManager* effects = GetEffectManager()) {
        effects->ReleaseBeamOwner(weapon);
    }
    CAudioSystem* audio = GetAudioSystem();
    if (targetingSound && targetingSound->bRegistered && audio) {
        audio->UnregisterSound(targetingSound);
    }
}

void CDrone::UpdateLaserSound()
{
    CAudioSystem* audio = GetAudioSystem();
    if (targetingSound && !IsHeard(*targetingSound) && audio) {
        audio->RegisterSound(targetingSound);
    }
}

void CDrone::OnDestroyed()
{
    // A drone that is already down must not blast a second time.
    if (!alive) {
        return;
    }
    if (CEffectManager* effects = GetEffectManager()) {
        effects->SpawnEffect("Effect_particle_expdrone", position, velocity);
    }
    GetPhysics()->ApplyExplosion(position, kBlastRadius, kBlastStrength);
    if (weapon) {
        weapon->HideMuzzleFlash();
    }
    FreeSounds();
    Reset();
}

}  // namespace gd
