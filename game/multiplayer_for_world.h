/*
 * Declares the adapter through which world entities reach the multiplayer facade without including
 * it. Entities see just the CWorldNetwork interface; questions about this machine's role are
 * const, while sends are not. Methods ending in "To" take the peer they are meant for, and the
 * others leave the receivers to the facade.
 */
#pragma once

#include "world/world_network.h"

namespace gd {

// The multiplayer facade as the world's entities ask for it; every call goes to the facade, which
// decides for itself which vehicles this machine sends for.
class CMultiplayerForWorld : public CWorldNetwork {
public:
    bool IsAuthority() const override;
    bool IsNetworked() const override;
    bool IsLocalSender(const CVehicle& vehicle) const override;
    bool IsServer() const override;
    netlib::SPeerId GetLocalPeerId() const override;
    void SendVehicleStateTo(const netlib::SPeerId& peer, const CVehicle& vehicle) override;
    void SendVehiclePlacement(const CVehicle& vehicle) override;
    void SendVehicleReset(const CVehicle& vehicle) override;
    void SendVehicleMotion(const CVehicle& vehicle) override;
    void SendVehicleHealth(const CVehicle& vehicle) override;
    void SendVehicleFlag(const CVehicle& vehicle) override;
    void SendWeaponState(const CVehicle& owner, const CWeapon& weapon) override;
    void SendWeaponHealth(const CVehicle& owner, const CWeapon& weapon) override;
    // Identifies the damaged piece by number, so the caller needs no vehicle or weapon object.
    void SendKorvathHealth(std::int32_t part, float health) override;
    void SendProjectileSpawn(const CVehicle& launcher, const CProjectile& projectile) override;
    void SendProjectileTo(const netlib::SPeerId& peer, const CProjectile& projectile) override;
    void SendProjectileExplode(const CProjectile& projectile) override;
    // Takes no world: the implementation finds the current one and does nothing without it.
    void SendMissionCounters() override;
    void SendMissionCountersTo(const netlib::SPeerId& peer) override;
    void SendSpawnPointCapture(const CSpawnPoint& building, int kind) override;
    void SendSpawnPointStateTo(const netlib::SPeerId& peer, const CSpawnPoint& building) override;
    // The line is passed by pointer so that it can be updated for whatever is drawn next.
    void DrawStatistics(std::int32_t* line) override;
};

}  // namespace gd
