/*
 * Passes the world's network requests on to the multiplayer facade. The adapter holds no state and
 * decides nothing about roles or receivers; it fetches the facade on each call and hands the
 * arguments over as they came. The mission counters are the exception: they belong to the world as
 * a whole, so the adapter looks the world up itself and sends nothing while there is none.
 */
#include "game/multiplayer_for_world.h"

#include "net/multiplayer.h"
#include "world/world_entity.h"

namespace gd {

bool CMultiplayerForWorld::IsAuthority() const
{
    return GetMultiplayer().IsAuthority();
}

bool CMultiplayerForWorld::IsNetworked() const
{
    return GetMultiplayer().IsNetworked();
}

bool CMultiplayerForWorld::IsLocalSender(const CVehicle& vehicle) const
{
    return GetMultiplayer().IsLocalSender(vehicle);
}

bool CMultiplayerForWorld::IsServer() const
{
    // Named differently on the facade: this asks whether a server is active here, a separate
    // question from IsAuthority, so the two must not be swapped.
    return GetMultiplayer().IsServerActive();
}

netlib::SPeerId CMultiplayerForWorld::GetLocalPeerId() const
{
    return GetMultiplayer().GetLocalPeerId();
}

void CMultiplayerForWorld::SendVehicleStateTo(const netlib::SPeerId& peer, const CVehicle& vehicle)
{
    // The vehicle goes by reference and is read by the facade, so callers should have its new
    // state in place before they call. The same holds for the other sends that take an entity.
    GetMultiplayer().SendVehicleStateTo(peer, vehicle);
}

void CMultiplayerForWorld::SendVehiclePlacement(const CVehicle& vehicle)
{
    GetMultiplayer().SendVehiclePlacement(vehicle);
}

void CMultiplayerForWorld::SendVehicleReset(const CVehicle& vehicle)
{
    GetMultiplayer().SendVehicleReset(vehicle);
}

void CMultiplayerForWorld::SendVehicleMotion(const CVehicle& vehicle)
{
    GetMultiplayer().SendVehicleMotion(vehicle);
}

void CMultiplayerForWorld::SendVehicleHealth(const CVehicle& vehicle)
{
    GetMultiplayer().SendVehicleHealth(vehicle);
}

void CMultiplayerForWorld::SendVehicleFlag(const CVehicle& vehicle)
{
    GetMultiplayer().SendVehicleFlag(vehicle);
}

void CMultiplayerForWorld::SendWeaponState(const CVehicle& owner, const CWeapon& weapon)
{
    GetMultiplayer().SendWeaponState(owner, weapon);
}

void CMultiplayerForWorld::SendWeaponHealth(const CVehicle& owner, const CWeapon& weapon)
{
    GetMultiplayer().SendWeaponHealth(owner, weapon);
}

void CMultiplayerForWorld::SendKorvathHealth(std::int32_t part, float health)
{
    // The part index and the health travel as plain values; no vehicle is passed, unlike in
    // SendVehicleHealth.
    GetMultiplayer().SendKorvathHealth(part, health);
}

void CMultiplayerForWorld::SendProjectileSpawn(const CVehicle& launcher, const CProjectile& projectile)
{
    GetMultiplayer().SendProjectileSpawn(launcher, projectile);
}

void CMultiplayerForWorld::SendProjectileTo(const netlib::SPeerId& peer, const CProjectile& projectile)
{
    GetMultiplayer().SendProjectileTo(peer, projectile);
}

void CMultiplayerForWorld::SendProjectileExplode(const CProjectile& projectile)
{
    GetMultiplayer().SendProjectileExplode(projectile);
}

void CMultiplayerForWorld::SendMissionCounters()
{
    if (const CWorldEntity* world = GetWorld()) {
        // Shares one facade method with SendMissionCountersTo. The unassigned id stands where that
        // one passes a peer, meaning that no particular peer is named.
        GetMultiplayer().SendMissionCounters(*world, netlib::UNASSIGNED_PLAYER_ID);
    }
}

void CMultiplayerForWorld::SendMissionCountersTo(const netlib::SPeerId& peer)
{
    if (const CWorldEntity* world = GetWorld()) {
        // The counters are read from the world as it is at this call, so a peer gets the present
        // values and not those of an earlier send.
        GetMultiplayer().SendMissionCounters(*world, peer);
    }
}

void CMultiplayerForWorld::SendSpawnPointCapture(const CSpawnPoint& building, int kind)
{
    GetMultiplayer().SendSpawnPointCapture(building, kind);
}

void CMultiplayerForWorld::SendSpawnPointStateTo(const netlib::SPeerId& peer, const CSpawnPoint& building)
{
    GetMultiplayer().SendSpawnPointStateTo(peer, building);
}

void CMultiplayerForWorld::DrawStatistics(std::int32_t* line)
{
    // The pointer is handed on unchecked, and the facade can change the caller's line number
    // through it.
    GetMultiplayer().DrawStatistics(line);
}

}  // namespace gd
