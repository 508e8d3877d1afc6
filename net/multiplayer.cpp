#include "net/multiplayer.h"

#include "base/stand_in_calls.h"

namespace gd {
namespace {

struct SMultiplayerStandIn {
    bool bServer = false;
    bool bClient = false;
    std::uint16_t iPeers = 0;
    int iUpdates = 0;
    int iVehicleMotions = 0;
    int iWeaponStates = 0;
    int iStatisticsDraws = 0;
};

SMultiplayerStandIn& Parts()
{
    static SMultiplayerStandIn parts;
    return parts;
}

}  // namespace

bool CMultiplayer::IsServerActive()
{
    return Parts().bServer;
}

std::uint16_t CMultiplayer::GetPeerCount()
{
    return Parts().bServer ? Parts().iPeers : 0;
}

void CMultiplayer::Update()
{
    ++Parts().iUpdates;
}

void CMultiplayer::Shutdown()
{
    RecordStandInCall("CMultiplayer::Shutdown");
    Parts().bClient = false;
    Parts().bServer = false;
    Parts().iPeers = 0;
}

void CMultiplayer::StopClient()
{
    RecordStandInCall("CMultiplayer::StopClient");
    Parts().bClient = false;
}

void CMultiplayer::StopServer()
{
    RecordStandInCall("CMultiplayer::StopServer");
    Parts().bServer = false;
    Parts().iPeers = 0;
}

bool CMultiplayer::StartServer(const std::string& mapScript, int allowedPlayers, int port)
{
    RecordStandInCall("CMultiplayer::StartServer(" + mapScript + "," + std::to_string(allowedPlayers) + "," +
                      std::to_string(port) + ")");
    Parts().bServer = true;
    return true;
}

bool CMultiplayer::Connect(const std::string& host, int serverPort, int clientPort)
{
    RecordStandInCall("CMultiplayer::Connect(" + host + "," + std::to_string(serverPort) + "," +
                      std::to_string(clientPort) + ")");
    Parts().bClient = true;
    return true;
}

bool CMultiplayer::SendClientReady()
{
    RecordStandInCall("CMultiplayer::SendClientReady");
    return Parts().bClient;
}

void CMultiplayer::SetServerMapName(const std::string& name)
{
    RecordStandInCall("CMultiplayer::SetServerMapName(" + name.substr(0, 32) + ")");
}

bool CMultiplayer::IsClientActive()
{
    return Parts().bClient;
}

void CMultiplayer::SetPeerCount(std::uint16_t count)
{
    Parts().iPeers = count;
}

int CMultiplayer::GetUpdateCount()
{
    return Parts().iUpdates;
}

bool CMultiplayer::IsAuthority()
{
    return Parts().bServer || !Parts().bClient;
}

bool CMultiplayer::IsLocalSender(bool ownedByNoPeer, bool localPlayer)
{
    if (Parts().bServer) {
        return ownedByNoPeer;
    }
    return Parts().bClient ? localPlayer : true;
}

void CMultiplayer::SendVehicleStateTo(const netlib::SPeerId& peer, std::uint8_t slot)
{
    RecordStandInCall("CMultiplayer::SendVehicleStateTo(" + netlib::PeerIdText(peer) + "," + std::to_string(slot) +
                      ")");
}

void CMultiplayer::SendVehiclePlacement(std::uint8_t slot)
{
    RecordStandInCall("CMultiplayer::SendVehiclePlacement(" + std::to_string(slot) + ")");
}

void CMultiplayer::SendVehicleReset(std::uint8_t slot, bool suicide)
{
    RecordStandInCall("CMultiplayer::SendVehicleReset(" + std::to_string(slot) + "," + std::to_string(suicide) + ")");
}

void CMultiplayer::SendVehicleMotion(std::uint8_t /*slot*/)
{
    ++Parts().iVehicleMotions;
}

void CMultiplayer::SendVehicleHealth(std::uint8_t slot)
{
    RecordStandInCall("CMultiplayer::SendVehicleHealth(" + std::to_string(slot) + ")");
}

void CMultiplayer::SendVehicleFlag(std::uint8_t slot, bool equipment)
{
    RecordStandInCall("CMultiplayer::SendVehicleFlag(" + std::to_string(slot) + "," + std::to_string(equipment) + ")");
}

int CMultiplayer::GetVehicleMotionCount()
{
    return Parts().iVehicleMotions;
}

void CMultiplayer::SendWeaponState(std::uint8_t /*slot*/, std::uint8_t /*weapon*/)
{
    ++Parts().iWeaponStates;
}

void CMultiplayer::SendWeaponHealth(std::uint8_t slot, std::uint8_t weapon)
{
    RecordStandInCall("CMultiplayer::SendWeaponHealth(" + std::to_string(slot) + "," + std::to_string(weapon) + ")");
}

int CMultiplayer::GetWeaponStateCount()
{
    return Parts().iWeaponStates;
}

void CMultiplayer::SendProjectileSpawn(std::uint8_t slot, std::uint32_t shotNumber)
{
    RecordStandInCall("CMultiplayer::SendProjectileSpawn(" + std::to_string(slot) + "," + std::to_string(shotNumber) +
                      ")");
}

void CMultiplayer::SendProjectileTo(const netlib::SPeerId& peer, std::uint32_t shotNumber)
{
    RecordStandInCall("CMultiplayer::SendProjectileTo(" + netlib::PeerIdText(peer) + "," + std::to_string(shotNumber) +
                      ")");
}

void CMultiplayer::SendProjectileExplode(std::uint32_t shotNumber)
{
    RecordStandInCall("CMultiplayer::SendProjectileExplode(" + std::to_string(shotNumber) + ")");
}

void CMultiplayer::SendSpawnPointCapture(std::uint8_t building, int kind)
{
    RecordStandInCall("CMultiplayer::SendSpawnPointCapture(" + std::to_string(building) + "," + std::to_string(kind) +
                      ")");
}

void CMultiplayer::SendSpawnPointStateTo(const netlib::SPeerId& peer, std::uint8_t building)
{
    RecordStandInCall("CMultiplayer::SendSpawnPointStateTo(" + netlib::PeerIdText(peer) + "," +
                      std::to_string(building) + ")");
}

void CMultiplayer::DrawStatistics(std::int32_t*)
{
    ++Parts().iStatisticsDraws;
}

int CMultiplayer::GetStatisticsDrawCount()
{
    return Parts().iStatisticsDraws;
}

}  // namespace gd
