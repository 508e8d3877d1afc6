#include "base/tests/take_stand_in_calls.h"
#include "game/multiplayer_for_world.h"
#include "game/vehicle_input.h"
#include "net/multiplayer.h"
#include "world/road_warrior.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_TRUE(car.forward && car.reverse && car.steerLeft && car.steerRight && car.turbo);
    EXPECT_EQ(car.steerRightAmount, 0.5f);
    EXPECT_TRUE(car.equipment && car.equipmentChanged);
    EXPECT_EQ(car.lookInput.x, 3.0f);
    EXPECT_EQ(car.lookInput.y, -2.0f);
    car.health = 40.0f;
    input.Suicide();
    EXPECT_EQ(car.health, 0.0f);
    EXPECT_TRUE(car.suicide);
}

TEST(MultiplayerForWorld, AuthorityAndSendsByTheWayOfPlaying)
{
    CMultiplayerForWorld network;
    CRoadWarrior unowned(4, 4);
    CRoadWarrior local(5, 5);
    local.isLocalPlayer = true;
    local.SetOwnerPeerId(netlib::SPeerId{0x0100007f, 6005, 0});
    TakeStandInCalls();
    struct Case {
        const char* name;
        bool server;
        bool client;
        bool authority;
        std::vector<std::string> placements;
    };
    const Case cases[] = {
        {"single player sends for every vehicle",
         false,
         false,
         true,
         {"CMultiplayer::SendVehiclePlacement(4)", "CMultiplayer::SendVehiclePlacement(5)"}},
        {"a server for the vehicles no peer owns", true, false, true, {"CMultiplayer::SendVehiclePlacement(4)"}},
        {"a client for its local player's", false, true, false, {"CMultiplayer::SendVehiclePlacement(5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMultiplayer::Shutdown();
        if (c.server) {
            CMultiplayer::StartServer("map", 4, 6004);
        }
        if (c.client) {
            CMultiplayer::Connect("127.0.0.1", 6004, 6005);
        }
        TakeStandInCalls();
        EXPECT_EQ(network.IsAuthority(), c.authority);
        EXPECT_EQ(network.IsNetworked(), c.server || c.client);
        network.SendVehiclePlacement(unowned);
        network.SendVehiclePlacement(local);
        EXPECT_EQ(TakeStandInCalls(), c.placements);
    }
    CMultiplayer::Shutdown();
    local.suicide = true;
    local.equipment = true;
    network.SendVehicleReset(local);
    network.SendVehicleFlag(local);
    const int motions = CMultiplayer::GetVehicleMotionCount();
    network.SendVehicleMotion(local);
    EXPECT_EQ(CMultiplayer::GetVehicleMotionCount(), motions + 1);
    const std::vector<std::string> expected = {"CMultiplayer::Shutdown", "CMultiplayer::SendVehicleReset(5,1)",
                                               "CMultiplayer::SendVehicleFlag(5,1)"};
    EXPECT_EQ(TakeStandInCalls(), expected);
}

}  // namespace
}  // namespace gd
