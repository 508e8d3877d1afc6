#pragma once

#include "base/vectors.h"

#include <cstdint>
#include <string>
#include <vector>

// The content records that the setup scripts fill: every record kind has a type field that names its
// slot in the definitions container. Number fields of a default record are 0, strings empty,
// vectors (0, 0, 0).

namespace gd {

struct SVehicleDefinition {
    std::int32_t vehicleClass = 0;
    std::string strModelPath;
    std::string strEngineSound;
    std::string strScreenName;
    std::int32_t armourType = 0;
    std::int32_t defaultWeapon = 0;
    float fWeaponYawMin = 0.0f;
    float fWeaponYawMax = 0.0f;
    float fWeaponPitchMin = 0.0f;
    float fWeaponPitchMax = 0.0f;
    std::int32_t iMaxHealth = 0;
    float fMaxSpeed = 0.0f;
    float fTurboCostPerSec = 0.0f;
    float fTurboRechargePerSec = 0.0f;
    float fMaxAcceleration = 0.0f;
    float fMaxTurnRate = 0.0f;
    float fSightRadius = 0.0f;
    std::uint8_t uiNumWheels = 0;
    Vec3 vWeaponOffset;
    float fWheelMass = 0.0f;
    float fSpringStiffness = 0.0f;
    float fSpringDamping = 0.0f;
    float fTraction = 0.0f;
    float fMass = 0.0f;
    Vec3 vMassOffset;
    bool b4WD = false;
    float fMaxRPM = 0.0f;
    float fBrakePower = 0.0f;
    float fEngineTorque = 0.0f;
    float fSuspensionHeight = 0.0f;
    float fForceDependentSlip = 0.0f;
    float fWheelFriction = 0.0f;
    float fWheelBounciness = 0.0f;
    Vec3 vCameraFollow;
    float fCameraHeightOffset = 0.0f;
    float fCameraFollowDistance = 0.0f;
    float fMaxRotation = 0.0f;
};

struct SWeaponDefinition {
    std::int32_t weaponType = 0;
    std::string strModelPath;
    std::string strMuzzleFlash;
    std::string strDamagePath;
    std::int32_t iMaxRange = 0;
    float fMinRange = 0.0f;
    float fScatter = 0.0f;
    float fRateOfFire = 0.0f;
    float fWarmUp = 0.0f;
    float fBurstLength = 0.0f;
    std::int32_t weaponEffect = 0;
    std::int32_t armourType = 0;
    std::int32_t iHealth = 0;
    std::int32_t iAmmo = 0;
    float fYawSpeed = 0.0f;
    float fPitchSpeed = 0.0f;
    std::int32_t iThreat = 0;
    float fWeapUpOffset = 0.0f;
    float fWeapOutOffset = 0.0f;
};

struct SWeaponEffect {
    std::string strModelPath;
    std::string strEffect;
    std::int32_t effectType = 0;
    float fDamage = 0.0f;
    std::int32_t damageType = 0;
    float fDamPerSec = 0.0f;
    float fPulseLength = 0.0f;
    float fSpeed = 0.0f;
    std::int32_t iHealth = 0;
    float fBlastRadius = 0.0f;
    float fMagnitude = 0.0f;
    float fLifeSpan = 0.0f;
    float fCruiseHeight = 0.0f;
};

struct SSpawnDefinition {
    std::int32_t spawnType = 0;
    std::string strModelPath;
    std::string strDamagePath;
    std::string strSoundEmit;
    std::string strNormalTexture;
    std::string strDeactiveTexture;
    std::string strCapturedTexture;
    std::string strName;
    std::int32_t armourType = 0;
    std::int32_t iHealth = 0;
    float fActiveRadius = 0.0f;
    float fDroneRadius = 0.0f;
};

struct SObstacleDefinition {
    std::int32_t obstacleType = 0;
    std::string strName;
    std::string strModelPath;
    std::int32_t material = 0;
    std::string strSoundEmit;
    std::int32_t armourType = 0;
    std::int32_t iHealth = 0;
    float fMass = 0.0f;
};

// One weapon of the giant tank: what it is, where it hangs and how far it may turn (0: no limit).
struct SKorvathWeaponMount {
    std::int32_t weaponType = 0;
    std::int32_t iAttachFrame = 0;
    Vec3 vOffset;
    Vec3 vRotation;
    float fYawMin = 0.0f;
    float fYawMax = 0.0f;
    float fPitchMin = 0.0f;
    float fPitchMax = 0.0f;
};

struct SKorvathDefinition {
    // Appends a mount: weapon type and attach frame are the x and y of the first argument, truncated
    // toward zero; then the offset, the turn angles, the yaw pair and the pitch pair. Always true.
    bool AddWeapon(const Vec2& typeAndFrame, const Vec3& offset, const Vec3& rotation, const Vec2& yawLimits,
                   const Vec2& pitchLimits);

    std::vector<SKorvathWeaponMount> weaponMounts;
    std::string strRadarModelPath;
    std::string strRadarDamagePath;
    std::string stdRadarScreenName;
    Vec3 vRadarOffset;
    float fRadarMaxHealth = 0.0f;
    std::int32_t iRadarArmourType = 0;
    std::string strPipesModelPath;
    std::string strPipesDamagePath;
    std::string stdPipesScreenName;
    Vec3 vPipesOffset;
    float fPipesMaxHealth = 0.0f;
    std::int32_t iPipesArmourType = 0;
    std::string strEngineSound;
    std::string strRumbleSound;
    std::string strTracksSound;
    std::string strGrinderSound;
    float fHullRegenRate = 0.0f;
    float fWeapRegenCycleTime = 0.0f;
    float fCollideDPS = 0.0f;
    float fShakeRadius = 0.0f;
    float fShakeForce = 0.0f;
    float fPodOffset0 = 0.0f;
    float fPodOffset1 = 0.0f;
    float fPodOffset2 = 0.0f;
    float fPodOffset3 = 0.0f;
};

}  // namespace gd
