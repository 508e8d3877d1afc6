/*
 * Runs one mounted weapon from its definition: aiming, trigger, shots, effects, damage and network
 * state. Messages drive it: the update message turns the turret, copies the new pose into the
 * cached vectors and muzzlePoint, then lets the trigger decide on a shot, so a shot leaves from
 * the pose of the same frame. Shoot casts one ray, and weaponEffect picks whether it becomes a
 * bullet, a beam or a missile. The yaw and pitch members are the turret's state, and the model's
 * frames follow them through m_turret. A weapon without a definition has no models, and the paths
 * that need the definition are closed to it.
 */
#include "world/weapon.h"

#include "base/engine_vectors.h"
#include "engine/core/frame.h"
#include "engine/core/matrix.h"
#include "physics/debug_lines.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "platform/crt/random.h"
#include "presentation/audio/audio_system.h"
#include "presentation/audio/sound_instance.h"
#include "presentation/effects/effect_manager.h"
#include "presentation/effects/particle_emitter.h"
#include "presentation/models/frame_rotation.h"
#include "presentation/models/weapon_model.h"
#include "skel/shell_report.h"
#include "world/drone.h"
#include "world/surface_grid.h"
#include "world/vehicle.h"
#include "world/weapon_turn.h"
#include "world/world_definitions.h"
#include "world/world_entity.h"
#include "world/world_network.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace gd {

namespace {

// The y of a unit up vector is the cosine of its tilt, so 0.5 stands for 60 degrees from upright.
constexpr float kTiltedUpY = 0.5f;
constexpr float kTracerReach = 200.0f;
constexpr float kFlashLongest = 0.05f;
constexpr float kRadiansPerDegree = 1.0f / kDegreesPerRadian;
constexpr std::int32_t kLaserSoundVolume = 192;
constexpr std::int32_t kLaserSoundPriority = 256;
constexpr float kAiScatter = 4.0f;
constexpr float kNearestMissileTarget = 0.05f;  // of the range
constexpr float kKorvathMissileJitter = 50.0f;

// Firing modes (weaponEffect).
enum EFiringMode : std::int32_t {
    kShellCaseShot = 0,
    kPlainShot = 1,
    kKorvathShot = 2,
    kLaserShot = 3,
    kKorvathLaserShot = 4,
    // The two missile modes must stay above kKorvathLaserShot: Shoot applies a direct hit to each
    // mode up to that value.
    kMissileShot = 5,
    kKorvathMissileShot = 6,
};

// The ray flags of the shots: road warriors pass through the wheeled hulls' capsules and wheels, and
// through their meshes too without friendly fire; the tank and drones pass through their own kind.
constexpr int kFriendlyFireFlags = kRayIgnoreHullCapsules;
constexpr int kNoFriendlyFireFlags = kRayIgnoreHullMeshes | kRayIgnoreHullCapsules;
constexpr int kKorvathFlags = kRayIgnoreKorvath | kRayIgnoreHullCapsules;
constexpr int kOtherFlags = kRayIgnoreHullMeshes;

float Random01()
{
    return static_cast<float>(crt::Random()) / static_cast<float>(crt::kRandMax);
}

// The clamp matters because rounding can leave a unit vector's component just past 1, such as
// 1.0000001, for which asin gives NaN; that would then spread into the pitch.
float AsinDegrees(float x)
{
    return std::asin(std::clamp(x, -1.0f, 1.0f)) * kDegreesPerRadian;
}

// The current level's: each level sets its own.
bool FriendlyFire()
{
    const CWorldEntity* world = GetWorld();
    return world && world->levelDef.bFriendlyFire;
}

}  // namespace

CWeapon::CWeapon(CVehicle* ownerVehicle, std::int32_t type, std::uint8_t index, std::int32_t frame, const Vec3& offset,
                 const Vec3& angles, float yawLimitMin, float yawLimitMax, float pitchLimitMin, float pitchLimitMax)
    : owner(ownerVehicle),
      mountOffset(offset),
      mountAngles(angles),
      weaponType(type),
      yawMin(yawLimitMin),
      yawMax(yawLimitMax),
      pitchMin(pitchLimitMin),
      pitchMax(pitchLimitMax),
      mountFrame(frame)
{
    // The order below counts: the armour and health are read from the definition, and SetUpKind
    // starts emitters at the position and muzzle point that InitFromDefinition has worked out.
    listIndex = index;
    InitFromDefinition(type);
    geomData.collisionClass = kCollisionWeaponOrPart;
    geomData.material = 1;
    geomData.owner = this;
    // Only the tank's weapons get health here, which the death check later compares with 0.
    if (definition && owner->vehicleType == kVehicleClassKorvath) {
        damageable = true;
        armourType = definition->armourType;
        health = static_cast<float>(definition->iHealth);
        maxHealth = health;
    }
    SetUpKind();
    Attach(owner);
}

CWeapon::~CWeapon()
{
    // The effect manager was given the flash model's pointer, so the flash is taken from it before
    // the model is deleted.
    HideMuzzleFlash();
    delete weaponModel;
    delete flashModel;
    delete damagedModel;
    // This pointer is an alias of weaponModel, deleted above, and must not be followed in the rest
    // of the destruction.
    model = nullptr;
    delete muzzleEmitter;
    CEffectManager* effects = GetEffectManager();
    if (effects && (weaponEffect == kLaserShot || weaponEffect == kKorvathLaserShot)) {
        effects->ReleaseBeamOwner(this);
    }
    Detach();
}

void CWeapon::InitFromDefinition(std::int32_t type)
{
    // An existing model marks a weapon already set up; a second pass would leak its models and
    // attach them twice.
    if (weaponModel) {
        return;
    }
    const std::vector<SWeaponDefinition>& definitions = GetWorldDefinitions().weaponDefs;
    if (type < 0 || static_cast<std::size_t>(type) >= definitions.size()) {
        ShellReportWarning(
            ("Weapon type " + std::to_string(type) + " has no definition: the weapon stays idle").c_str());
        return;
    }
    weaponType = type;
    // A pointer into the shared list, not a copy: the list's storage has to stay in place for as
    // long as the weapon lives.
    definition = &definitions[static_cast<std::size_t>(type)];
    weaponEffect = definition->weaponEffect;
    flashModel = new CModel();
    flashModel->Load(definition->strMuzzleFlash);
    weaponModel = new CWeaponModel();
    weaponModel->Load(definition->strModelPath);
    model = weaponModel;
    // The turret takes its frames from the loaded model before it can be posed, and the model
    // hangs on its mount before the muzzle direction is read, since that direction comes from
    // world matrices. The aim starts along the barrel, so the turret has nothing to turn toward
    // until a target is set.
    m_turret.Capture(*weaponModel);
    PoseTurret();
    owner->AttachModel(weaponModel, mountFrame, mountOffset, mountAngles, true);
    aimVector = GetMuzzleDirection();
    UpdateFromModel();
    alive = true;
    if (!definition->strDamagePath.empty()) {
        damagedModel = new CModel();
        damagedModel->Load(definition->strDamagePath);
        owner->AttachModel(damagedModel, mountFrame, mountOffset, mountAngles, false);
    }
    maxRange = definition->iMaxRange;
    trigger = SWeaponTrigger();
    // A rate of 10 gives 0.1 seconds between shots. A rate of 0 gives an endless interval instead
    // of a division by zero.
    shotInterval =
        definition->fRateOfFire != 0.0f ? 1.0f / definition->fRateOfFire : std::numeric_limits<float>::infinity();
    ammo = definition->iAmmo;
}

void CWeapon::SetUpKind()
{
    switch (weaponType) {
    case kRoadWarriorMG:
        screenName = "Roadwarrior MG";
        if (definition) {
            muzzleEmitter = StartEntityEmitter("Effect_particle_shellP", position);
        }
        break;
    case kDroneMG:
        screenName = "Drone MG";
        break;
    case kRoadWarriorLaser: {
        screenName = "Roadwarrior laser cannon";
        if (definition) {
            // The laser's glow starts at the offset muzzle point, where UpdateEmitter keeps it;
            // other emitters are kept at the barrel frame itself.
            muzzleEmitter = StartEntityEmitter("Effect_particle_lasermuzzle01", muzzlePoint);
        }
        CAudioSystem* audio = GetAudioSystem();
        if (audio && definition) {
            sound = new SSoundInstance();
            audio->AttachSample("weapons/effect_sound_laser_fire.wav", sound);
            sound->iVolume = kLaserSoundVolume;
            sound->pEntity = owner;
            sound->bOneShot = true;
            // Above every distance priority: the audio system always counts it as in range.
            sound->iPriority = kLaserSoundPriority;
        }
        break;
    }
    case kRoadWarriorMissiles:
        screenName = "Roadwarrior Missile Launcher";
        break;
    case kKorvathHeavyMG:
        screenName = "Korvath Heavy MG";
        side = 2;
        break;
    case kKorvathLaser:
        screenName = "Korvath Laser Turret";
        side = 2;
        break;
    case kKorvathMissiles:
        screenName = "Korvath Missile Launcher";
        side = 2;
        break;
    case kKorvathBellyMG:
        screenName = "Korvath Belly mounted MG";
        side = 2;
        break;
    default:
        break;
    }
}

bool CWeapon::HandleMessage(const SMessage& message)
{
    const float argument = message.FloatArgument();
    switch (message.iId) {
    case kMsgLaserBeam:
        // The shown flash serves as the sign of a recent shot. The line starts at the present
        // muzzle point but keeps the direction of the last shot, scatter included.
        if (flashShown && (weaponType == kRoadWarriorMG || weaponType == kDroneMG || weaponType == kKorvathHeavyMG ||
                           weaponType == kKorvathBellyMG)) {
            DrawTracerSegment(muzzlePoint, muzzlePoint + shotDirection * kTracerReach);
        }
        return true;
    case kMsgWeaponUpdate:
        Update(argument);
        return true;
    case kMsgDeathCheck:
        // Testing alive as well lets each destruction run once, although health stays at or below
        // 0 until Restore.
        if (health <= 0.0f && alive) {
            OnDestroyed();
        }
        return true;
    case kMsgNetworkEffects:
        SendState(argument);
        return true;
    default:
        return CStaticEntity::HandleMessage(message);
    }
}

void CWeapon::SetFiring(bool value)
{
    // The trigger is let go here because SetTrigger ignores calls once the weapon is disengaged, a
    // release included.
    if (engaged && !value) {
        triggerHeld = false;
    }
    engaged = value;
}

void CWeapon::SetTrigger(bool pressed)
{
    if (alive && engaged) {
        triggerHeld = pressed;
    }
}

// Turning by 0 adds nothing but still applies the limits, which brings in angles set directly, as
// ApplyNetworkState does.
void CWeapon::PoseTurret()
{
    RotateClamped(0.0f, yaw, yawMin, yawMax);
    RotateClamped(0.0f, pitch, pitchMin, pitchMax);
    m_turret.Pose(yaw, pitch);
}

void CWeapon::UpdateFromModel()
{
    if (!weaponModel) {
        return;
    }
    ox::Frame* frame = weaponModel->GetFrame();
    const ox::Matrix* world = ox::FrameGetWorldMatrix(frame);
    position = FromEngine(world->pos);
    orientation = GetFrameWorldRotation(frame);
    at = FromEngine(world->at);
    up = FromEngine(world->up);
    right = FromEngine(world->right);
    // Position, at and up must be refreshed first, because the muzzle getters fall back on them
    // when the turret has no barrel frame. The definition needs no test: a weapon model exists
    // only where one was found.
    muzzlePoint = GetMuzzlePosition() + GetMuzzleUp() * definition->fWeapUpOffset +
                  GetMuzzleDirection() * definition->fWeapOutOffset;
}

Vec3 CWeapon::GetMuzzlePosition() const
{
    ox::Frame* barrel = m_turret.GetBarrelFrame();
    return barrel ? FromEngine(ox::FrameGetWorldMatrix(barrel)->pos) : position;
}

Vec3 CWeapon::GetMuzzleDirection() const
{
    ox::Frame* barrel = m_turret.GetBarrelFrame();
    return barrel ? FromEngine(ox::FrameGetWorldMatrix(barrel)->at) : at;
}

Vec3 CWeapon::GetMuzzleUp() const
{
    ox::Frame* barrel = m_turret.GetBarrelFrame();
    return barrel ? FromEngine(ox::FrameGetWorldMatrix(barrel)->up) : up;
}

// Poses the turret without the elevation, reads the barrel and poses it back, so the model's
// frames move for a moment even though the method is const. With a pitch of -20 and an elevation
// of -15 the direction is read at -5.
Vec3 CWeapon::GetAimDirection() const
{
    m_turret.Pose(yaw, pitch - elevation);
    const Vec3 direction = GetMuzzleDirection();
    m_turret.Pose(yaw, pitch);
    return direction;
}

float CWeapon::GetAimError(const Vec3& point) const
{
    // At half the range the result is -0.5, or -30 for the tank's missiles; negative pitch raises
    // the barrel. A range of 0, as without a definition, gives 0 instead of a division by zero.
    if (maxRange == 0) {
        return 0.0f;
    }
    const float error = -(point - GetMuzzlePosition()).Length() / static_cast<float>(maxRange);
    return weaponType == kKorvathMissiles ? error * 60.0f : error;
}

void CWeapon::SetAimTarget(const Vec3& point)
{
    elevation = GetAimError(point);
    aimPoint = point;
    // Left at full length, since TurnTurret normalises it. It is measured from the cached muzzle
    // point, while the elevation above uses the barrel frame's position.
    aimVector = point - muzzlePoint;
}

// Finds the yaw and pitch still missing between barrel and aim, then turns by at most what the
// definition's speeds allow in dt. A disengaged weapon takes 0 and 0 as its goal and so swings
// back to its rest pose.
void CWeapon::TurnTurret(float dt)
{
    float yawError = 0.0f;
    float pitchError = 0.0f;
    if (engaged) {
        // On a vehicle tipped this far an engaged turret holds its angles; a disengaged one still
        // returns to rest.
        if (owner->up.y < kTiltedUpY) {
            return;
        }
        Vec3 aim = aimVector;
        Vec3 barrel = GetMuzzleDirection();
        aim = aim.IsZero() ? aim : aim.Normalised();
        barrel = barrel.IsZero() ? barrel : barrel.Normalised();
        // Both headings come from atan2, so their difference can pass half a turn: 170 less -170
        // is 340, which WrapError must bring to -20 so that the turret takes the short way round.
        // Pitch has no such seam, as asin stays within -90 to 90.
        yawError = (std::atan2(aim.x, aim.z) - std::atan2(barrel.x, barrel.z)) * kDegreesPerRadian;
        // Missile launchers point above the target by the elevation; the other kinds aim straight
        // at it, although SetAimTarget stores an elevation for them too.
        const bool elevated = weaponType == kRoadWarriorMissiles || weaponType == kKorvathMissiles;
        pitchError = AsinDegrees(-aim.y) + (elevated ? elevation : 0.0f) - AsinDegrees(-barrel.y);
    } else {
        yawError = -yaw;
        pitchError = -pitch;
    }
    if (yawError != 0.0f) {
        RotateClamped(TurnTowards(WrapError(yawError), definition->fYawSpeed, dt), yaw, yawMin, yawMax);
    }
    if (pitchError != 0.0f) {
        RotateClamped(TurnTowards(pitchError, definition->fPitchSpeed, dt), pitch, pitchMin, pitchMax);
    }
    m_turret.Pose(yaw, pitch);
}

void CWeapon::Update(float dt)
{
    if (!definition) {
        return;
    }
    if (owner->alive && alive) {
        // The drone's beam fades unless renewed.
        auto* drone = dynamic_cast<CDrone*>(owner);
        if (drone && drone->laserOn) {
            drone->StartLaser();
        }
        // The steps build on each other: the turn moves the frames, UpdateFromModel reads them
        // into muzzlePoint, and the shot, the emitter and the flash then use that point. Firing
        // before the refresh would start shots at the last frame's muzzle.
        trigger.Tick(dt);
        TurnTurret(dt);
        UpdateFromModel();
        if (triggerHeld) {
            Fire(dt);
        } else {
            // Fire is not called without the trigger, so the flag is cleared here; left set, it
            // would keep UpdateEmitter emitting and the laser sounding.
            trigger.firingNow = false;
            CAudioSystem* audio = GetAudioSystem();
            if (weaponEffect == kLaserShot && sound && sound->bRegistered && audio) {
                audio->UnregisterSound(sound);
            }
        }
        UpdateEmitter(dt);
        FadeMuzzleFlash();
    } else if (IsKorvathWeapon() && !alive) {
        regenTimer += dt;
        if (regenTimer >= GetWorldDefinitions().korvathDef.fWeapRegenCycleTime) {
            Restore();
        }
    }
}

SWeaponTiming CWeapon::Timing() const
{
    return {definition->fWarmUp, definition->fBurstLength, shotInterval};
}

void CWeapon::Fire(float dt)
{
    // Ammunition is tested before the trigger's step, so an empty weapon makes no progress through
    // its warm-up or burst.
    if (ammo < 1) {
        return;
    }
    if (trigger.FireStep(dt, GetPhysics()->SteppedThisFrame(), Timing())) {
        Shoot();
    }
}

int CWeapon::RayFlags() const
{
    const std::int32_t vehicleClass = owner->vehicleType;
    if (IsRoadWarriorClass(vehicleClass)) {
        // Asked at each shot, so a change of level takes effect without touching the weapon.
        return FriendlyFire() ? kFriendlyFireFlags : kNoFriendlyFireFlags;
    }
    return vehicleClass == kVehicleClassKorvath || vehicleClass == kVehicleClassDrone ? kKorvathFlags : kOtherFlags;
}

void CWeapon::Shoot()
{
    trigger.timeSinceShot = 0.0f;
    // The tank's launcher can stand up to 60 degrees above its target at full range, so its ray
    // follows the aim without the elevation; along the barrel it would pass far overhead.
    const Vec3 barrel = weaponType == kKorvathMissiles ? GetAimDirection() : GetMuzzleDirection();
    Vec3 scatter(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
    scatter = scatter.IsZero() ? scatter : scatter.Normalised();
    // With a scatter of 2, a player's shot strays by up to 2 degrees and one from a vehicle no
    // player drives by up to 8.
    const float degrees = Random01() * definition->fScatter * (owner->playerDriven ? 1.0f : kAiScatter);
    const float range = static_cast<float>(maxRange);
    // The tangent turns the angle into a sideways distance at full range: 2 degrees at range 100
    // give about 3.5 units. The offset points in a random direction, so the part of it along the
    // barrel hardly bends the shot, and the angle is an upper bound rather than the usual result.
    shotDirection = (barrel * range + scatter * (range * std::tan(degrees * kRadiansPerDegree))).Normalised();

    SRayResult result;
    const bool hit = GetPhysics()->CastRay(muzzlePoint, shotDirection, range, &result, RayFlags());
    CEffectManager* effects = GetEffectManager();
    switch (weaponEffect) {
    case kShellCaseShot:
        ShowMuzzleFlash();
        if (effects) {
            effects->SpawnAttachedEffect("Effect_particle_shellS", owner);
        }
        break;
    case kPlainShot:
        ShowMuzzleFlash();
        break;
    case kKorvathShot:
        ShowMuzzleFlash();
        if (effects) {
            effects->SpawnAttachedEffect("Effect_sound_kormg", owner);
        }
        break;
    case kLaserShot:
        if (effects) {
            // The fraction is the share of the range covered by the ray: a hit at 0.25 of a range
            // of 200 makes a beam 50 long.
            effects->AddLaserBeam(this, muzzlePoint, range * result.fraction);
        }
        break;
    case kKorvathLaserShot:
        if (effects) {
            effects->SpawnEffect("Effect_sound_korlaser_fire", GetMuzzlePosition(), Vec3());
            effects->AddLaser02Beam(this, muzzlePoint, range * result.fraction);
        }
        break;
    case kMissileShot:
    case kKorvathMissileShot:
        LaunchMissile(result, hit);
        break;
    default:
        break;
    }
    if (weaponEffect <= kKorvathLaserShot) {
        HitWithShot(result, hit);
    }
    // Only the vehicle's sending side counts its ammunition down; elsewhere the count arrives
    // through ApplyNetworkState, and counting here too would take each shot off twice.
    if (GetWorldNetwork().IsLocalSender(*owner)) {
        --ammo;
    }
}

void CWeapon::LaunchMissile(const SRayResult& result, bool hit)
{
    const Vec3 barrel = GetMuzzlePosition();
    const bool korvath = weaponEffect == kKorvathMissileShot;
    if (CEffectManager* effects = GetEffectManager()) {
        effects->SpawnEffect(korvath ? "Effect_sound_kormissile_launch" : "Effect_sound_rwmissile_launch", barrel,
                             Vec3());
    }
    CWorldEntity* world = GetWorld();
    // The launch effect above plays wherever the shot is run, but only the sending side creates
    // the missile, so that one shot does not become several missiles.
    if (!world || !GetWorldNetwork().IsLocalSender(*owner)) {
        return;
    }
    if (korvath) {
        // Random01 less a half lies within 0.5 either way, so each axis moves by up to 25 units.
        // Height is left alone.
        aimPoint.x += (Random01() - 0.5f) * kKorvathMissileJitter;
        aimPoint.z += (Random01() - 0.5f) * kKorvathMissileJitter;
        world->FireMissile(*this, aimPoint);
        return;
    }
    const float range = static_cast<float>(definition->iMaxRange);
    Vec3 target = barrel + GetAimDirection() * range;
    // A miss sends the missile to the end of the range. A hit closer than the least distance is
    // pushed out along the aim: with a range of 200, anything nearer than 10 units becomes a
    // target 10 units out.
    if (hit) {
        target = result.fraction < kNearestMissileTarget ? barrel + GetAimDirection() * (range * kNearestMissileTarget)
                                                         : result.position;
    }
    world->FireMissile(*this, target);
}

void CWeapon::HitWithShot(const SRayResult& result, bool hit)
{
    if (!hit) {
        return;
    }
    // Weapons put themselves into their geometry's owner field, so a shot that strikes a mounted
    // weapon damages that weapon and not its vehicle. Geometry without an owner is treated as the
    // ground.
    CStaticEntity* target = result.hit ? result.hit->owner : nullptr;
    if (target) {
        // A ray that meets the firing vehicle ends there, with neither damage nor an impact
        // effect.
        if (target != owner) {
            target->TakeHit(result.position, weaponEffect, nullptr, result.normal);
        }
        return;
    }
    const CWorldEntity* world = GetWorld();
    if (world && world->surfaceGrid) {
        world->surfaceGrid->SpawnImpactEffect(result.position, weaponEffect);
    }
}

void CWeapon::UpdateEmitter(float dt)
{
    if (!muzzleEmitter) {
        return;
    }
    CAudioSystem* audio = GetAudioSystem();
    const bool laserSound = weaponEffect == kLaserShot && sound && audio;
    if (ammo == 0) {
        muzzleEmitter->SetEmitCount(0);
        // Testing bRegistered before each change keeps the sound from being registered or removed
        // again in every frame.
        if (laserSound && sound->bRegistered) {
            audio->UnregisterSound(sound);
        }
    } else {
        muzzleEmitter->SetEmitCount(trigger.firingNow ? 1 : 0);
        if (laserSound && trigger.firingNow && !sound->bRegistered) {
            audio->RegisterSound(sound);
        } else if (laserSound && !trigger.firingNow && sound->bRegistered) {
            audio->UnregisterSound(sound);
        }
    }
    if (weaponEffect == kLaserShot) {
        // Once the burst timer has run past both phases, say 0.5 of warm-up and 2.0 of burst, so
        // beyond 2.5, the glow is emitted whatever count was set above.
        if (trigger.burstTimer > definition->fWarmUp + definition->fBurstLength) {
            muzzleEmitter->SetEmitCount(1);
        }
        muzzleEmitter->Move(muzzlePoint, dt);
    } else {
        muzzleEmitter->Move(GetMuzzlePosition(), dt);
    }
}

void CWeapon::DrawEmitter()
{
    if (muzzleEmitter) {
        muzzleEmitter->Render();
    }
}

void CWeapon::ShowMuzzleFlash()
{
    CEffectManager* effects = GetEffectManager();
    // The flash model is created together with the weapon model, so testing it covers the barrel
    // rotation read below.
    if (!alive || !flashModel || !effects) {
        return;
    }
    ox::Quaternion rotation = weaponModel->GetBarrelRotation();
    const Vec3 barrel = GetMuzzleDirection();
    if (!barrel.IsZero()) {
        // A random roll about the barrel and a random width and height, about half to one and a
        // half times the model's, keep successive flashes from looking alike; the length stays. A
        // zero direction cannot serve as an axis.
        RotateOrientation(rotation, barrel.Normalised(), static_cast<float>(crt::Random() % 360));
    }
    flashModel->SetPositionAndRotation(muzzlePoint, rotation);
    const float size = Random01() + 0.5f;
    flashModel->SetScale(Vec3(size, size, 1.0f));
    // In rapid fire the flash may still be up from the last shot; it is then only moved and
    // resized, not added a second time.
    if (!flashShown) {
        effects->AddFlashModel(flashModel);
        flashShown = true;
    }
}

void CWeapon::FadeMuzzleFlash()
{
    if (!flashShown) {
        return;
    }
    flashModel->SetPosition(muzzlePoint);
    // The earlier limit wins: at 50 shots a second the flash goes after 0.02 seconds, at 10 a
    // second after 0.05 rather than 0.1. The second test also ends the flash of a weapon whose
    // interval is infinite.
    if (trigger.timeSinceShot >= shotInterval || trigger.timeSinceShot > kFlashLongest) {
        HideMuzzleFlash();
    }
}

void CWeapon::HideMuzzleFlash()
{
    CEffectManager* effects = GetEffectManager();
    if (flashShown && effects) {
        effects->RemoveFlashModel(flashModel);
    }
    flashShown = false;
}

bool CWeapon::IsKorvathWeapon() const
{
    return owner->vehicleType == kVehicleClassKorvath;
}

void CWeapon::OnDestroyed()
{
    if (!alive) {
        return;
    }
    // Update no longer reaches FadeMuzzleFlash once the weapon is dead, so a flash still showing
    // would stay up.
    HideMuzzleFlash();
    alive = false;
    engaged = false;
    triggerHeld = false;
    GetPhysics()->DisableEntityGeoms(physicsState);
    if (damagedModel) {
        ShowModel(damagedModel);
    }
    regenTimer = 0.0f;

    struct SBlast {
        const char* effect;
        float radius;
        float force;
    };
    SBlast blast{nullptr, 0.0f, 0.0f};
    switch (weaponType) {
    case kKorvathHeavyMG:
    case kKorvathBellyMG:
        blast = {"Effect_particle_expkmg", 5.0f, 5000.0f};
        break;
    case kKorvathLaser:
        blast = {"Effect_particle_expklaser", 15.0f, 10000.0f};
        break;
    case kKorvathMissiles:
        blast = {"Effect_particle_expkmissle", 20.0f, 20000.0f};
        break;
    default:
        // Other kinds end here: they are disabled like the tank's weapons but make no explosion.
        return;
    }
    const Vec3 barrel = GetMuzzlePosition();
    CEffectManager* effects = GetEffectManager();
    if (effects) {
        effects->SpawnEffect(blast.effect, barrel, owner->velocity);
    }
    GetPhysics()->ApplyExplosion(barrel, blast.radius, blast.force);
    if (effects && weaponType == kKorvathLaser) {
        effects->ReleaseBeamOwner(this);
    }
}

// Undoes OnDestroyed's changes to health, geometry and model. It leaves engaged and the trigger
// alone, so a weapon destroyed while firing does not resume by itself; it has to be engaged again.
void CWeapon::Restore()
{
    alive = true;
    health = static_cast<float>(definition->iHealth);
    GetPhysics()->EnableEntityGeoms(physicsState);
    ShowModel(weaponModel);
    PoseTurret();
}

void CWeapon::SendState(float dt)
{
    CWorldNetwork& network = GetWorldNetwork();
    if (!network.IsNetworked()) {
        return;
    }
    sendTimer += dt;
    // A send that falls due in a frame with a physics step waits for a frame without one. The
    // timer keeps running meanwhile, so the wait does not start a new interval.
    if (GetPhysics()->SteppedThisFrame() || sendTimer <= sendInterval) {
        return;
    }
    if (alive) {
        network.SendWeaponState(*owner, *this);
    }
    // Health goes out even when the weapon is dead, unlike the state above, so that peers can
    // learn of the hit that destroyed it.
    if (damageable && healthChanged) {
        network.SendWeaponHealth(*owner, *this);
        healthChanged = false;
    }
    sendTimer = 0.0f;
}

void CWeapon::ApplyNetworkState(bool netEngaged, float netYaw, float netPitch, const Vec3& netAimVector,
                                bool netTrigger, bool hasAmmo, std::int32_t netAmmo, float netAge)
{
    // All values are tested before the first is stored, so a refused message changes nothing. The
    // age is tested for NaN only: minus infinity becomes 0 below, and plus infinity fails the 0.2
    // limit.
    if (!std::isfinite(netYaw) || !std::isfinite(netPitch) || !netAimVector.IsFinite() || std::isnan(netAge)) {
        ShellReportWarning("A weapon state with values that are not finite numbers was refused");
        return;
    }
    engaged = netEngaged;
    // A disengaged state ends here, leaving the angles, aim and ammunition that came with it
    // unused.
    if (!engaged) {
        triggerHeld = false;
        return;
    }
    yaw = netYaw;
    pitch = netPitch;
    PoseTurret();
    aimVector = netAimVector;
    const float age = std::max(netAge, 0.0f);
    // Makes up for the time the message took: at 90 degrees a second, an age of 0.05 allows up to
    // 4.5 degrees toward the new aim. From 0.2 seconds on, the received angles stand as they are.
    if (age < 0.2f && definition) {
        TurnTurret(age);
    }
    triggerHeld = netTrigger;
    if (hasAmmo && definition) {
        // With 100 rounds in the definition, a received 250 becomes 100 and a -5 becomes 0.
        ammo = std::clamp(netAmmo, 0, definition->iAmmo);
    }
}

}  // namespace gd
