#pragma once

#include "base/neighbour.h"
#include "platform/netlib/peer_id.h"

#include <cstdint>

// What the world's entities ask of the multiplayer facade, which sits beside the world and which it
// does not link: who has authority, whether a game is networked, and the vehicle sends. It is a
// neighbour interface (base/neighbour.h) whose default is a single-player game (authority, no network,
// sends do nothing); the game installs the facade, tests install recorders.
namespace gd {

class CProjectile;
class CSpawnPoint;
class CVehicle;
class CWeapon;

class CWorldNetwork {
public:
    static constexpr SNeighbourName kNeighbour{"world network"};
    virtual ~CWorldNetwork() = default;
    // A server exists, or no client does.
    virtual bool IsAuthority() const { return true; }
    // A client or a server exists.
    virtual bool IsNetworked() const { return false; }
    // This machine sends for the vehicle: a server for those no peer owns, a client for its local
    // player's, and always when neither runs. Shots count ammunition only there.
    virtual bool IsLocalSender(const CVehicle& /*vehicle*/) const { return true; }
    // A server is running.
    virtual bool IsServer() const { return false; }
    // This machine's peer, which owns the vehicle it drives.
    virtual netlib::SPeerId GetLocalPeerId() const { return netlib::UNASSIGNED_PLAYER_ID; }
    // The facade sends only for vehicles this machine is responsible for; it decides that itself.
    virtual void SendVehicleStateTo(const netlib::SPeerId& /*peer*/, const CVehicle& /*vehicle*/) {}
    virtual void SendVehiclePlacement(const CVehicle& /*vehicle*/) {}
    virtual void SendVehicleReset(const CVehicle& /*vehicle*/) {}
    virtual void SendVehicleMotion(const CVehicle& /*vehicle*/) {}
    virtual void SendVehicleHealth(const CVehicle& /*vehicle*/) {}
    virtual void SendVehicleFlag(const CVehicle& /*vehicle*/) {}
    virtual void SendWeaponState(const CVehicle& /*owner*/, const CWeapon& /*weapon*/) {}
    virtual void SendWeaponHealth(const CVehicle& /*owner*/, const CWeapon& /*weapon*/) {}
    // The Korvath's health (part 0) or a part's (1 the radar, 2 the coolant pipes).
    virtual void SendKorvathHealth(std::int32_t /*part*/, float /*health*/) {}
    // A missile's launch to every peer (without its flight time) or to one new peer (with it), and its
    // explosion.
    virtual void SendProjectileSpawn(const CVehicle& /*launcher*/, const CProjectile& /*projectile*/) {}
    virtual void SendProjectileTo(const netlib::SPeerId& /*peer*/, const CProjectile& /*projectile*/) {}
    virtual void SendProjectileExplode(const CProjectile& /*projectile*/) {}
    // The mission counters to every peer, when they changed since the last broadcast.
    virtual void SendMissionCounters() {}
    // The mission counters to one peer, which has just joined.
    virtual void SendMissionCountersTo(const netlib::SPeerId& /*peer*/) {}
    // A building's capture state (kind 0) or its destruction (kind 1) to every peer, and its full state
    // to one new peer.
    virtual void SendSpawnPointCapture(const CSpawnPoint& /*building*/, int /*kind*/) {}
    virtual void SendSpawnPointStateTo(const netlib::SPeerId& /*peer*/, const CSpawnPoint& /*building*/) {}
    // The network statistics overlay, from the text line given on; the line after it is left there.
    virtual void DrawStatistics(std::int32_t* /*line*/) {}
};

// The installed facade; the single-player one, reported once, until another is installed.
CWorldNetwork& GetWorldNetwork();
// Null while none is installed; never reports.
CWorldNetwork* GetInstalledWorldNetwork();
// Installs the facade (kept by pointer); null removes it.
void SetWorldNetwork(CWorldNetwork* network);

}  // namespace gd
