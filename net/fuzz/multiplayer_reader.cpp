// Feeds arbitrary packets to the multiplayer facade's readers, on both sides, over a small world of
// three road warriors (the host's, one the fuzzed peer owns and a computer's) on flat ground 3,072 units
// across, so that claims on it reach the server's drift measure and claims off it its refusal. The first
// byte picks the side and, on the server, whether the packet comes from that car's owner or from a
// stranger and whether the owner's car is out of play (so that its placements meet the spawn rules,
// which refuse them all in this world without buildings); whether the rest is the owner's static
// data instead of a packet; and whether it is a packet the client's layer hands it (a notice, such as
// a disconnection with the server's reason, or a game message), from the stranger. Each input starts from the same
// world and a fresh record of the owner, so that any message may find its cars alive and its claims unmeasured. The
// cars are in play without models: a placement or state cannot put them elsewhere, which would load the models of their
// class.
#include "engine/core/fuzz/fuzz_engine.h"
#include "net/multiplayer.h"
#include "net/multiplayer_game.h"
#include "net/net_client.h"
#include "platform/netlib/network_factory.h"
#include "script/scripting.h"
#include "world/projectile.h"
#include "world/road_warrior.h"
#include "world/surface_grid.h"
#include "world/world_entity.h"

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const netlib::SPeerId kOwner{0x0200007Fu, 6005, 0};
const netlib::SPeerId kStranger{0x0300007Fu, 6005, 0};

gd::SLevelDefinition FlatValley()
{
    gd::SLevelDefinition level;
    level.iNumTerrainCells = 65;
    level.fCellSize = 48.0f;
    return level;
}

// The game as the network reaches it: a join names no level to load here.
class CNoGame : public gd::CMultiplayerGame {
public:
    bool StartClient(const std::string&, int) override { return false; }
    void OnConnectionFailed(const std::string&) override {}
    void OnServerDisconnected(const std::string&) override {}
};

class CSmallWorld {
public:
    CSmallWorld()
        : m_ground(FlatValley()), m_cars{gd::CRoadWarrior(0, 0), gd::CRoadWarrior(1, 1), gd::CRoadWarrior(2, 2)}
    {
        // The vehicles' motion uses the engine's vector math.
        if (!fuzz::StartEngine([] {})) {
            std::abort();
        }
        // The mission counters a client receives go to the level's script.
        gd::GetScripting().ResetLuaState();
        if (luaL_dostring(gd::GetScripting().m_pLuaState,
                          "function SetReinforcePoints() end function SetTankersRescued() end\n"
                          "function SetTankersLost() end function SetFuelDepotsDestroyed() end") != LUA_OK) {
            std::abort();
        }
        gd::SetMultiplayerGame(&m_game);
        gd::CWorldEntity& world = *gd::GetWorld();
        world.surfaceGrid = &m_ground;
        for (gd::CRoadWarrior& car : m_cars) {
            world.roadWarriors.push_back(&car);
            world.vehicles.push_back(&car);
        }
        m_cars[0].isLocalPlayer = true;
        m_cars[1].SetOwnerPeerId(kOwner);
        world.localVehicle = &m_cars[0];
        // A server on a port of the system's choosing and a client that connects nowhere.
        netlib::Settings settings = netlib::DefaultSettings();
        settings.bindAddress = "127.0.0.1";
        gd::CMultiplayer& multiplayer = gd::GetMultiplayer();
        multiplayer.SetNetworkSettings(settings);
        if (!multiplayer.StartServer("./scripts/Skarnholm.lua", 4, 0) || !multiplayer.CreateClient() ||
            !multiplayer.AddPeer(kOwner) || !multiplayer.SetPeerReady(kOwner)) {
            std::abort();
        }
    }

    // Every car alive, named and standing on the ground again, as a message may have destroyed, reset,
    // renamed or moved it, and in play but the owner's when it is to be out; no missile that a launch
    // made is left; the owner's record made anew and the stranger unlisted.
    void Restore(bool ownerOutOfPlay)
    {
        gd::CWorldEntity& world = *gd::GetWorld();
        for (gd::CProjectile* projectile : world.projectiles) {
            projectile->alive = false;
        }
        world.RemoveDeadProjectiles();
        for (gd::CRoadWarrior& car : m_cars) {
            car.position = gd::Vec3(1000.0f + 50.0f * static_cast<float>(car.slot), 0.0f, 1000.0f);
            car.velocity = gd::Vec3();
            car.inPlay = true;
            car.alive = true;
            car.health = 100.0f;
            car.screenName = "CAR";
            car.playerDriven = false;
        }
        m_cars[1].inPlay = !ownerOutOfPlay;
        gd::CMultiplayer& multiplayer = gd::GetMultiplayer();
        // The stranger is unlisted again, whatever a notice of it made of it on the client.
        multiplayer.RemovePeer(kStranger);
        if (!multiplayer.RemovePeer(kOwner) || !multiplayer.AddPeer(kOwner) || !multiplayer.SetPeerReady(kOwner)) {
            std::abort();
        }
        multiplayer.FindPeer(kOwner)->roadWarrior = 1;
    }

private:
    CNoGame m_game;
    gd::CSurfaceGrid m_ground;
    std::array<gd::CRoadWarrior, 3> m_cars;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSmallWorld world;
    if (size < 1) {
        return 0;
    }
    const bool onServer = (data[0] & 1) != 0;
    // Out of play on the server only: a client takes the server's placements, which would load the
    // models of the class they name.
    world.Restore(onServer && (data[0] & 4) != 0);
    if (data[0] & 8) {
        gd::GetMultiplayer().OnRemoteStaticData(kOwner, data + 1, static_cast<int>(size - 1));
        return 0;
    }
    const bool clientNotice = !onServer && (data[0] & 16) != 0;
    netlib::Packet packet{};
    packet.bytes.assign(data + 1, data + size);
    packet.data = packet.bytes.data();
    packet.length = static_cast<unsigned int>(packet.bytes.size());
    packet.bitSize = packet.length * 8;
    packet.playerId = (data[0] & 2) || clientNotice ? kStranger : kOwner;
    if (clientNotice) {
        gd::GetMultiplayer().GetClient()->Handle(gd::GetMultiplayer(), packet);
    } else if (onServer) {
        gd::GetMultiplayer().ReadOnServer(packet);
    } else {
        gd::GetMultiplayer().ReadOnClient(packet);
    }
    return 0;
}
