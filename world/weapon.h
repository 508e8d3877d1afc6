#pragma once

#include "world/static_entity.h"
#include "world/weapon_kind.h"
#include "world/weapon_trigger.h"
#include "world/weapon_turret.h"

#include <cstdint>

// A turret weapon on a vehicle, an entity of its own and a child of its vehicle, so it hears the
// world's messages after it. It turns its turret and barrel toward the aim at its definition's speeds
// and, while its trigger is held, fires: shots by a physics ray after the warm-up, at its rate, in
// bursts, with scatter, while ammunition lasts. It shows a muzzle flash, shell cases or a laser glow
// and tells the network its state. The Korvath tank's weapons can be destroyed and come back later.
namespace gd {

class CModel;
class CParticleEmitter;
class CVehicle;
class CWeaponModel;
struct SRayResult;
struct SWeaponDefinition;

class CWeapon : public CStaticEntity {
public:
    // A weapon type outside the definitions gives a weapon that is not alive and never acts.
    CWeapon(CVehicle* ownerVehicle, std::int32_t type, std::uint8_t index, std::int32_t frame, const Vec3& offset,
            const Vec3& angles, float yawLimitMin, float yawLimitMax, float pitchLimitMin, float pitchLimitMax);
    ~CWeapon() override;

    // 8: the tracer of the machine guns while the flash shows; 12: the update (argument dt); 13: the
    // death check; 20: the network state (argument dt). Every other id: the base's.
    bool HandleMessage(const SMessage& message) override;
    void OnDestroyed() override;

    // The AI's and the tank's engagement; a weapon disengaged lets go of its trigger.
    void SetFiring(bool value);
    // The trigger, only while the weapon is alive and engaged.
    void SetTrigger(bool pressed);
    void DrawEmitter();
    void HideMuzzleFlash();
    // Message 59 of a peer. Values that are not finite are refused whole; yaw and pitch keep to the
    // limits, a negative age counts as 0 and the ammunition stays within the definition's.
    void ApplyNetworkState(bool netEngaged, float netYaw, float netPitch, const Vec3& netAimVector, bool netTrigger,
                           bool hasAmmo, std::int32_t netAmmo, float netAge);
    // Pitch offset in degrees for a missile to reach the point: -(distance) / range, x 60 for kind 6.
    float GetAimError(const Vec3& point) const;
    void SetAimTarget(const Vec3& point);
    // The barrel frame's world position and forward row; the aim direction is the barrel's forward
    // row at the pitch without the elevation.
    Vec3 GetMuzzlePosition() const;
    Vec3 GetMuzzleDirection() const;
    Vec3 GetAimDirection() const;
    Vec3 GetMuzzleUp() const;
    void Update(float dt);

    SWeaponTrigger trigger;  // burst timer, time since the last shot and fire step, firing now
    CWeaponModel* weaponModel = nullptr;
    CModel* flashModel = nullptr;
    CModel* damagedModel = nullptr;
    CParticleEmitter* muzzleEmitter = nullptr;
    CVehicle* owner;
    Vec3 mountOffset;
    Vec3 mountAngles;
    bool triggerHeld = false;
    float yaw = 0.0f;
    float pitch = 0.0f;
    Vec3 muzzlePoint;
    std::int32_t maxRange = 0;
    std::int32_t ammo = 0;
    float shotInterval = 0.0f;
    std::int32_t weaponEffect = 0;
    bool flashShown = false;
    Vec3 aimVector{0.0f, 0.0f, 1.0f};
    Vec3 shotDirection{0.0f, 0.0f, 1.0f};
    std::int32_t weaponType;  // an EWeaponKind
    const SWeaponDefinition* definition = nullptr;
    float yawMin;
    float yawMax;
    float pitchMin;
    float pitchMax;
    std::int32_t mountFrame;
    bool engaged = true;
    float regenTimer = 0.0f;
    float elevation = 0.0f;
    Vec3 aimPoint;

private:
    void InitFromDefinition(std::int32_t type);
    void SetUpKind();
    void UpdateFromModel();
    void TurnTurret(float dt);
    void Fire(float dt);
    void Shoot();
    void HitWithShot(const SRayResult& result, bool hit);
    // Toward the ray's end, at least 5 per cent of the range out; the tank's toward its jittered aim.
    void LaunchMissile(const SRayResult& result, bool hit);
    void UpdateEmitter(float dt);
    void ShowMuzzleFlash();
    void FadeMuzzleFlash();
    void SendState(float dt);
    void Restore();
    void PoseTurret();
    int RayFlags() const;
    bool IsKorvathWeapon() const;
    SWeaponTiming Timing() const;

    CWeaponTurret m_turret;
};

}  // namespace gd
