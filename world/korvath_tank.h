#pragma once

#include "presentation/audio/sound_instance.h"
#include "world/vehicle.h"

#include <array>
#include <cstdint>
#include <vector>

// The Korvath: the giant tracked tank of the Korvath side, with the weapons its definition mounts,
// grinder particles at its four track pods and its spinning part, four sounds, and two damageable
// parts, the radar and the coolant pipes. It is never destroyed: its hull regenerates on the machine
// with authority and its top speed falls with its health. It has no body; the physics drives it
// kinematically over the terrain.
namespace gd {

class CKorvathPart;
class CParticleEmitter;
class CTrackedModel;
struct SKorvathDefinition;

class CKorvathTank : public CVehicle {
public:
    static constexpr std::size_t kGrinderCount = 5;  // the four pods, then the spinning part

    // In vehicle group 4, typed as the Korvath class.
    explicit CKorvathTank(std::uint8_t vehicleSlot);
    ~CKorvathTank() override;

    // 9 the tracks, 11 the hull, 14 the sounds, 20 the motion and health to the peers; there is no
    // death check. Others: the vehicle's.
    bool HandleMessage(const SMessage& message) override;
    bool IsKorvathTank() const override { return true; }
    void UpdateBody() override;
    CWeapon* GetWeapon(std::int32_t index) override;
    void Respawn() override;
    void OnReset() override;
    // Only once: a later call (a typed spawn) would mount the parts and weapons a second time, so it
    // changes nothing and answers false. A class outside the definitions also answers false.
    bool SetVehicleType(std::int32_t type) override;

    // The weapon of the index's low byte; nothing for an index beyond the weapons.
    void SetWeaponFiring(std::int32_t index, bool firing);
    void SetWeaponTrigger(std::int32_t index, bool pressed);
    // Part 0 the hull, 1 the radar, 2 the pipes; other parts, and values that are not finite (they come
    // from the peers), are ignored.
    void SetPartHealth(std::int32_t part, float partHealth);
    void RenderGrinders();

    void UpdateTracks(float dt);
    void UpdateHull(float dt);
    void UpdateSounds();
    void SendNetworkState(float dt);

    CTrackedModel* trackedModel = nullptr;
    std::array<CParticleEmitter*, kGrinderCount> grinderEmitters{};
    const SKorvathDefinition* korvathDefinition = nullptr;
    std::vector<CWeapon*> weapons;  // owned
    float regenTimer = 0.0f;
    SSoundInstance engineSound;
    SSoundInstance rumbleSound;
    SSoundInstance tracksSound;
    SSoundInstance grinderSound;
    CKorvathPart* radar = nullptr;  // owned
    CKorvathPart* pipes = nullptr;  // owned

private:
    void CreateWeapons();
    void ReleaseGrinders();
    std::array<SSoundInstance*, 4> Sounds();
    Vec3 EngineSoundPosition() const;
};

}  // namespace gd
