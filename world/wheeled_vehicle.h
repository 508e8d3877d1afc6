#pragma once

#include "base/vectors.h"
#include "presentation/audio/sound_instance.h"
#include "world/vehicle.h"

#include <cstdint>
#include <vector>

// The concrete base of road warriors, drones and objective vehicles: a wheeled model, wheels on
// hinge-2 joints of the chassis, an engine sound and wheel dust. The drive message turns throttle,
// steering and brakes into the wheels' motors; the physics message reads the wheels back and poses
// the wheel models. Its one weapon comes with its type; without one the weapon accessors answer from
// the vehicle itself.
namespace gd {

class CWheel;
class CWheeledModel;

class CWheeledVehicle : public CVehicle {
public:
    static constexpr std::int32_t kEngineVolume = 128;
    static constexpr std::int32_t kEngineSoundMode = 1;

    CWheeledVehicle(std::uint8_t vehicleSlot, std::uint8_t index);
    ~CWheeledVehicle() override;

    // 5 effects, 9 drive, 11 physics, 13 death check, 14 sound, 20 network; others the vehicle's.
    bool HandleMessage(const SMessage& message) override;
    bool SetVehicleType(std::int32_t type) override;
    void Respawn() override;
    void UpdateBody() override;
    void PutWheelsAtSteering(float steering) override;
    CWeapon* GetWeapon(std::int32_t index) override;
    void OnReset() override;

    void RenderEffects();
    void Drive(float dt);
    void UpdateWheels(float dt);
    void UpdateEngineSound();
    void SendNetworkState(float dt);
    void RemoveWheels();

    bool HasWeapon() const { return weapon != nullptr; }
    // The weapon's barrel frame, or the vehicle's own position and rows without a weapon.
    Vec3 GetWeaponPosition() const;
    Vec3 GetWeaponUp() const;
    Vec3 GetWeaponAt() const;
    std::int32_t GetAmmo() const;
    // The speed of what the weapon fires; 0 without a weapon.
    float GetProjectileSpeed() const;

    // The wheel nearest the point (the first on a tie); null without wheels.
    CWheel* FindNearestWheel(const Vec3& point) const;
    float GetFrontWheelSpeed() const;
    // The engine sound's frequency for the front wheel's speed.
    std::int32_t EngineSoundFrequency() const;

    CWheeledModel* wheeledModel = nullptr;
    CWeapon* weapon = nullptr;  // owned
    std::vector<CWheel*> wheels;
    SSoundInstance engineSound;
    float wheelSpeedScratch = 0.0f;
    bool helpRequested = false;
    float korvathContactTime = 0.0f;  // the contact pass adds 0.01 per contact and step
    bool equipment = false;
    Vec2 lookInput;
    // Seconds the car whose motion this machine drives has lain on its side or roof without a break.
    float overturnedTime = 0.0f;

protected:
    // The model leaves the world and is deleted; the weapon is deleted.
    void DeleteModel();
    void DeleteWeapon();

private:
    // The heavy brake when the held direction is against the direction of travel.
    float CounterBrake(float brake) const;
    void ApplyKorvathContactDamage();
    // A car that has lain on its side or roof for a while is put back on its wheels where it lies.
    void RightIfOverturned(float dt);
};

}  // namespace gd
