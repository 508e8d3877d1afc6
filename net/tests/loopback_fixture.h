#pragma once
// A listen server in this process on the vehicle tests' flat level: the host's car and two computer
// cars, spawned far apart, with a pool that hands the joiners the computer cars. The world runs only
// where a test runs its frames. The AI manager is the
// world's AI, as the game installs it, so that the server puts every car down where its search finds room. Every car
// carries a missile launcher, so that a player's launch from its own car is one the server takes and relays. Scripted
// players connect from loopback addresses of their own.

#include "ai/ai_manager_entity.h"
#include "base/timer.h"
#include "net/multiplayer.h"
#include "net/net_server.h"
#include "net/tests/scripted_client.h"
#include "world/projectile.h"
#include "world/spawn_point.h"
#include "world/tests/saved_weapon_definitions.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/weapon_kind.h"
#include "world/world_ai.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace gd {

// The message a client received, read past its header.
template <typename Message> inline bool ReadReceived(const SReceived& packet, Message* message)
{
    auto stream = CBitStream::CBitStreamFromData(packet.bytes.data(), static_cast<int>(packet.bytes.size()), false);
    SMessageHeader header;
    return ReadMessageHeader(stream, &header) && message->Read(stream);
}

// The last placement of the car that the client received, or none.
inline std::optional<SVehiclePlacementMessage> LastPlacementOf(const CScriptedClient& client, std::uint8_t vehicle)
{
    std::optional<SVehiclePlacementMessage> last;
    for (const SReceived& packet : client.received) {
        SVehiclePlacementMessage placement;
        if (packet.id == ID_VEHICLE_PLACEMENT && ReadReceived(packet, &placement) && placement.vehicle == vehicle) {
            last = placement;
        }
    }
    return last;
}

// The placement puts the car where it stands across the ground.
inline bool IsAt(const std::optional<SVehiclePlacementMessage>& placement, const CVehicle& car)
{
    return placement && placement->position[0] == car.position.x && placement->position[2] == car.position.z;
}

class LoopbackServer : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        SetWorldAI(&m_ai);
        ArmCarsWithMissileLaunchers();
        m_network.networked = true;
        m_network.server = true;
        m_host = &AddCar(Vec3(100, kGround, 100), true);
        m_host->SetOwnerPeerId(netlib::UNASSIGNED_PLAYER_ID);
        AddCar(Vec3(200, kGround, 100), false);
        AddCar(Vec3(300, kGround, 100), false);
        m_pool.next = 1;
        m_pool.limit = 3;
        GetMultiplayer().Shutdown();
        GetMultiplayer().SetRoadWarriorPool(&m_pool);
        ASSERT_TRUE(GetMultiplayer().StartServer("./scripts/Skarnholm.lua", 8, 6004));
    }

    void TearDown() override
    {
        m_clients.clear();
        GetMultiplayer().Shutdown();
        GetMultiplayer().SetRoadWarriorPool(nullptr);
        m_world->vehicles.clear();
        m_world->spawnPoints.clear();
        m_buildings.clear();
        // The clock is the process's: one a test paused would hold every later test's throttles still.
        GetTimer().Start();
        SetWorldAI(nullptr);
        VehicleTest::TearDown();
    }

    // The game's road warriors' missile launcher on the roof of the light car, firing one missile
    // every two seconds. The missile has no blast: a car it wrecked would call the level's script,
    // which this level has none of.
    void ArmCarsWithMissileLaunchers()
    {
        using test_models::SPart;
        Write("launcher.dff", {SPart{0, Vec3(0, 0.2f, 0), 0.3f}, SPart{1, Vec3(0, 0.5f, 0), 0.5f},
                               SPart{2, Vec3(0, 0.5f, 0.9f), 0.4f}});
        Write("launcher_flash.dff", {SPart{0, Vec3(), 0.8f}});
        CWorldDefinitions& definitions = GetWorldDefinitions();
        SWeaponDefinition& launcher = definitions.weaponDefs[kRoadWarriorMissiles];
        launcher = SWeaponDefinition();
        launcher.weaponType = kRoadWarriorMissiles;
        launcher.strModelPath = "launcher.dff";
        launcher.strMuzzleFlash = "launcher_flash.dff";
        launcher.iMaxRange = 300;
        launcher.fRateOfFire = 0.5f;
        launcher.weaponEffect = CProjectile::kRoadWarriorMissile;
        launcher.iAmmo = 12;
        SWeaponEffect& missile = definitions.weaponEffects[CProjectile::kRoadWarriorMissile];
        missile = SWeaponEffect();
        missile.effectType = CProjectile::kRoadWarriorMissile;
        missile.fSpeed = 120.0f;
        missile.iHealth = 10;
        SVehicleDefinition& car = definitions.vehicleDefs[0];
        car.defaultWeapon = kRoadWarriorMissiles;
        car.vWeaponOffset = Vec3(0.0f, 1.0f, 0.0f);
    }

    // A frame of the server's world: its cars driven and stepped, their weapons brought along with them,
    // and the motion of each in play sent to the players, as the game's world does it through the facade.
    void WorldFrame(float dt)
    {
        Frame(dt);
        m_world->SendToGroup(kGroupVehicles, kMsgWeaponUpdate, dt);
        for (auto& car : m_cars) {
            if (car->inPlay) {
                GetMultiplayer().SendVehicleMotion(*car);
            }
        }
    }

    CRoadWarrior& AddCar(const Vec3& at, bool host)
    {
        CRoadWarrior& car = SpawnCar(at, host);
        m_world->vehicles.push_back(&car);
        m_world->AddToGroup(kGroupVehicles, &car);
        return car;
    }

    // A building the players hold, without a model: a player's placement of its car near it meets the
    // spawn rules.
    CSpawnPoint& AddHeldBuilding(const Vec3& at)
    {
        m_buildings.push_back(std::make_unique<CSpawnPoint>(static_cast<std::uint8_t>(m_world->spawnPoints.size()),
                                                            kSpawnPlain, at, ox::Quaternion{0, 0, 0, 1}, "held"));
        CSpawnPoint& building = *m_buildings.back();
        building.activated = true;
        m_world->spawnPoints.push_back(&building);
        return building;
    }

    // A player connected and given its car (its join message arrived), named when a name is given; from
    // the game's client port, or another (0: of the system's choosing).
    CScriptedClient& Join(const char* address, const char* name = nullptr, std::uint16_t clientPort = 6005)
    {
        m_clients.push_back(std::make_unique<CScriptedClient>(address));
        CScriptedClient& client = *m_clients.back();
        if (name) {
            client.SetName(name);
        }
        EXPECT_TRUE(client.Interface().Connect("127.0.0.1", 6004, clientPort, 0, 0));
        EXPECT_TRUE(PumpUntil(All(), [&client] { return client.Count(ID_JOIN) > 0; })) << address;
        return client;
    }

    // A joined player that said it is ready.
    CScriptedClient& JoinReady(const char* address, const char* name = nullptr, std::uint16_t clientPort = 6005)
    {
        CScriptedClient& client = Join(address, name, clientPort);
        client.SendMessage(SClientReadyMessage{});
        const netlib::SPeerId peer = client.Interface().GetPlayerID();
        EXPECT_TRUE(PumpUntil(All(), [peer] {
            const SPlayerInfo* player = GetMultiplayer().FindPeer(peer);
            return player && player->ready;
        }));
        return client;
    }

    std::vector<CScriptedClient*> All() const
    {
        std::vector<CScriptedClient*> all;
        for (const auto& client : m_clients) {
            all.push_back(client.get());
        }
        return all;
    }

    SPlayerInfo& Player(CScriptedClient& client)
    {
        return *GetMultiplayer().FindPeer(client.Interface().GetPlayerID());
    }

    CAIManagerEntity m_ai;
    CFirstCarPool m_pool;
    CRoadWarrior* m_host = nullptr;
    std::vector<std::unique_ptr<CScriptedClient>> m_clients;
    std::vector<std::unique_ptr<CSpawnPoint>> m_buildings;

private:
    CSavedWeaponDefinitions m_savedWeapons;
};

}  // namespace gd
