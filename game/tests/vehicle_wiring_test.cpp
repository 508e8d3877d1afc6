/*
 * Checks two adapters that sit between the game and its vehicles. Calls on CVehicleInput must show
 * up in the fields of the car it was given, and CMultiplayerForWorld must answer who has authority
 * and who sends from the current state of GetMultiplayer(). The first test needs no network, while
 * the second takes a table of roles through real start and connect calls.
 */
#include "game/multiplayer_for_world.h"
#include "game/vehicle_input.h"
#include "net/multiplayer.h"
#include "world/road_warrior.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

TEST(VehicleInput, KeyActionsAndTheLookInputDriveThePlayersVehicle)
{
    CRoadWarrior car(0, 0);
    CVehicleInput input(&car);
    input.SetForward(true);
    input.SetStop(true);
    input.SetSteerNegative(true, 1.0f);
    input.SetSteerPositive(true, 0.5f);
    input.SetTurbo(true);
    input.SetEquipment(true);
    input.SetAimMovement(3.0f, -2.0f);
    // Forward and reverse, and both steering sides, are held at once: no press may cancel its
    // opposite.
    EXPECT_TRUE(car.forward && car.reverse && car.steerLeft && car.steerRight && car.turbo);
    EXPECT_EQ(car.steerRightAmount, 0.5f);
    EXPECT_TRUE(car.equipment && car.equipmentChanged);
    EXPECT_EQ(car.lookInput.x, 3.0f);
    EXPECT_EQ(car.lookInput.y, -2.0f);
    // A health above zero, so that the zero after Suicide can only come from that call.
    car.health = 40.0f;
    input.Suicide();
    EXPECT_EQ(car.health, 0.0f);
    EXPECT_TRUE(car.suicide);
}

TEST(MultiplayerForWorld, AuthorityAndLocalSendersByTheWayOfPlaying)
{
    CMultiplayerForWorld network;
    CRoadWarrior unowned(4, 4);
    CRoadWarrior local(5, 5);
    local.isLocalPlayer = true;
    // Flagged as the local player yet owned by a peer: in the server case the owner decides, so
    // the server must not send for it.
    local.SetOwnerPeerId(netlib::SPeerId{0x0100007f, 6005, 0});
    struct Case {
        const char* name;
        bool server;
        bool client;
        bool authority;
        bool sendsForUnowned;
        bool sendsForLocal;
    };
    const Case cases[] = {
        {"single player sends for every vehicle", false, false, true, true, true},
        {"a server for the vehicles no peer owns", true, false, true, true, false},
        {"a client for its local player's", false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The role lives in shared state, so each case starts by dropping the one before;
        // otherwise the client case would begin with the server still running.
        GetMultiplayer().Shutdown();
        if (c.server) {
            ASSERT_TRUE(GetMultiplayer().StartServer("map", 4, 6004));
        }
        if (c.client) {
            ASSERT_TRUE(GetMultiplayer().Connect("127.0.0.1", 6004, 6005));
        }
        EXPECT_EQ(network.IsAuthority(), c.authority);
        EXPECT_EQ(network.IsNetworked(), c.server || c.client);
        EXPECT_EQ(network.IsServer(), c.server);
        EXPECT_EQ(network.IsLocalSender(unowned), c.sendsForUnowned);
        EXPECT_EQ(network.IsLocalSender(local), c.sendsForLocal);
    }
    GetMultiplayer().Shutdown();
}

}  // namespace
}  // namespace gd
