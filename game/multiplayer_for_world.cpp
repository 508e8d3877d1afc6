#include "game/multiplayer_for_world.h"

#include "net/multiplayer.h"
#include "world/projectile.h"
#include "world/spawn_point.h"
#include "world/weapon.h"
#include "world/wheeled_vehicle.h"

namespace gd {

namespace {

bool SendsFor(const CVehicle& vehicle)
{
    return CMultiplayer::IsLocalSender(vehicle.unowned, vehicle.isLocalPlayer);
}

}  // namespace

bool CMultiplayerForWorld::IsAuthority() const
{
    return CMultiplayer::IsAuthority();
}

bool CMultiplayerForWorld::IsNetworked() const
{
    return CMultiplayer::IsClientActive() || CMultiplayer::IsServerActive();
}

bool CMultiplayerForWorld::IsLocalSender(const CVehicle& vehicle) const
{
    return SendsFor(vehicle);
}

bool CMultiplayerForWorld::IsServer() const
{
    return CMultiplayer::IsServerActive();
}

void CMultiplayerForWorld::SendVehicleStateTo(const netlib::SPeerId& peer, const CVehicle& vehicle)
{
    if (SendsFor(vehicle)) {
        CMultiplayer::SendVehicleStateTo(peer, vehicle.slot);
    }
}

void CMultiplayerForWorld::SendVehiclePlacement(const CVehicle& vehicle)
{
    if (SendsFor(vehicle)) {
        CMultiplayer::SendVehiclePlacement(vehicle.slot);
    }
}

void CMultiplayerForWorld::SendVehicleReset(const CVehicle& vehicle)
{
    if (SendsFor(vehicle)) {
        CMultiplayer::SendVehicleReset(vehicle.slot, vehicle.suicide);
    }
}

void CMultiplayerForWorld::SendVehicleMotion(const CVehicle& vehicle)
{
    if (SendsFor(vehicle)) {
        CMultiplayer::SendVehicleMotion(vehicle.slot);
    }
}

void CMultiplayerForWorld::SendVehicleHealth(const CVehicle& vehicle)
{
    if (SendsFor(vehicle)) {
        CMultiplayer::SendVehicleHealth(vehicle.slot);
    }
}

void CMultiplayerForWorld::SendVehicleFlag(const CVehicle& vehicle)
{
    // Only wheeled vehicles have the equipment button.
    if (SendsFor(vehicle) && !vehicle.IsKorvathTank()) {
        CMultiplayer::SendVehicleFlag(vehicle.slot, static_cast<const CWheeledVehicle&>(vehicle).equipment);
    }
}

void CMultiplayerForWorld::SendWeaponState(const CVehicle& owner, const CWeapon& weapon)
{
    CMultiplayer::SendWeaponState(owner.slot, weapon.listIndex);
}

void CMultiplayerForWorld::SendWeaponHealth(const CVehicle& owner, const CWeapon& weapon)
{
    CMultiplayer::SendWeaponHealth(owner.slot, weapon.listIndex);
}

void CMultiplayerForWorld::SendProjectileSpawn(const CVehicle& launcher, const CProjectile& projectile)
{
    if (IsNetworked() && SendsFor(launcher)) {
        CMultiplayer::SendProjectileSpawn(launcher.slot, projectile.shotNumber);
    }
}

void CMultiplayerForWorld::SendProjectileTo(const netlib::SPeerId& peer, const CProjectile& projectile)
{
    CMultiplayer::SendProjectileTo(peer, projectile.shotNumber);
}

void CMultiplayerForWorld::SendProjectileExplode(const CProjectile& projectile)
{
    CMultiplayer::SendProjectileExplode(projectile.shotNumber);
}

void CMultiplayerForWorld::SendSpawnPointCapture(const CSpawnPoint& building, int kind)
{
    CMultiplayer::SendSpawnPointCapture(building.listIndex, kind);
}

void CMultiplayerForWorld::SendSpawnPointStateTo(const netlib::SPeerId& peer, const CSpawnPoint& building)
{
    CMultiplayer::SendSpawnPointStateTo(peer, building.listIndex);
}

void CMultiplayerForWorld::DrawStatistics(std::int32_t* line)
{
    CMultiplayer::DrawStatistics(line);
}

}  // namespace gd
