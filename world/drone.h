#pragma once

#include "world/wheeled_vehicle.h"

// The Korvath's flying drones: kinematic, on the Korvath side, with a targeting laser that the drone
// AI and the drone's weapon keep alight and a looping sound while it is on. A drone that dies loses
// its sounds for good.
namespace gd {

struct SSoundInstance;

class CDrone : public CWheeledVehicle {
public:
    static constexpr float kLaserLength = 30.0f;
    static constexpr std::int32_t kSoundVolume = 192;

    CDrone(std::uint8_t vehicleSlot, std::uint8_t index);
    ~CDrone() override;

    void OnDestroyed() override;
    bool IsDrone() const override { return true; }

    // The beam from the drone's weapon, renewed on every call, and the targeting sound while it is not
    // heard yet.
    void StartLaser();
    void StopLaser();
    void UpdateLaserSound();

    bool laserOn = false;
    SSoundInstance* targetingSound = nullptr;  // owned; looping
    SSoundInstance* alertSound = nullptr;      // owned; the AI plays it once per missile alert

private:
    void FreeSounds();
};

}  // namespace gd
