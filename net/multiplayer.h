#pragma once

#include "platform/netlib/peer_id.h"

#include <cstdint>
#include <string>

namespace gd {

// The multiplayer facade until networking is built: it opens no socket, but keeps which parts
// "run", so that the game's switching between the ways of playing can be followed. A started
// server has no peers until a test gives it some.
class CMultiplayer {
public:
    static bool IsServerActive();
    static std::uint16_t GetPeerCount();
    static void Update();
    static void Shutdown();
    static void StopClient();
    static void StopServer();
    static bool StartServer(const std::string& mapScript, int allowedPlayers, int port);
    static bool Connect(const std::string& host, int serverPort, int clientPort);
    static bool SendClientReady();
    static void SetServerMapName(const std::string& name);

    static bool IsClientActive();
    static void SetPeerCount(std::uint16_t count);
    static int GetUpdateCount();

    // A server, or a game without a client.
    static bool IsAuthority();
    // Whether this machine sends for a vehicle: on a server for one no peer owns, on a client for its
    // local player's, and always when neither runs.
    static bool IsLocalSender(bool ownedByNoPeer, bool localPlayer);
    // The vehicle sends by the vehicle's slot. The motion, sent many times a second, is counted; the
    // others are recorded.
    static void SendVehicleStateTo(const netlib::SPeerId& peer, std::uint8_t slot);
    static void SendVehiclePlacement(std::uint8_t slot);
    static void SendVehicleReset(std::uint8_t slot, bool suicide);
    static void SendVehicleMotion(std::uint8_t slot);
    static void SendVehicleHealth(std::uint8_t slot);
    static void SendVehicleFlag(std::uint8_t slot, bool equipment);
    static int GetVehicleMotionCount();
    // A weapon's state (sent many times a second, counted) and its health (recorded), by the owner's
    // slot and the weapon's number on it.
    static void SendWeaponState(std::uint8_t slot, std::uint8_t weapon);
    static void SendWeaponHealth(std::uint8_t slot, std::uint8_t weapon);
    static int GetWeaponStateCount();
    // A missile's launch (message 57) to every peer or to one, and its explosion (message 58), by the
    // launch number.
    static void SendProjectileSpawn(std::uint8_t slot, std::uint32_t shotNumber);
    static void SendProjectileTo(const netlib::SPeerId& peer, std::uint32_t shotNumber);
    static void SendProjectileExplode(std::uint32_t shotNumber);
    // A building's capture state (kind 0) or destruction (kind 1) to every peer (message 61 or 62),
    // and its full state to one new peer (message 60), by the building's number; recorded.
    static void SendSpawnPointCapture(std::uint8_t building, int kind);
    static void SendSpawnPointStateTo(const netlib::SPeerId& peer, std::uint8_t building);
    // The statistics overlay from the text line given on: nothing to show until networking is built;
    // the calls are counted.
    static void DrawStatistics(std::int32_t* line);
    static int GetStatisticsDrawCount();
};

}  // namespace gd
