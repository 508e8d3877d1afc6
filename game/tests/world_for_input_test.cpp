/*
 * Drives CWorldForInput against the shared world from GetWorld() and reads the results back from
 * the cars, the HUD and the world's flags. The test changes that world step by step, so the order
 * of its statements matters.
 */
#include "game/world_for_input.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

TEST(WorldForInput, TheKeysReachWhicheverCarIsThePlayersNowAndTheWorldsFlags)
{
    CWorldEntity& world = *GetWorld();
    CWorldForInput input;
    EXPECT_FALSE(input.HasLevel());
    EXPECT_EQ(input.GetLocalVehicle(), nullptr) << "no car, no controls";

    CRoadWarrior first(0, 0);
    CRoadWarrior second(1, 1);
    world.localVehicle = &first;
    input.GetLocalVehicle()->SetForward(true);
    world.localVehicle = &second;
    input.GetLocalVehicle()->SetStop(true);
    // Each car keeps just the press made while it was the local vehicle.
    EXPECT_TRUE(first.forward);
    EXPECT_FALSE(first.reverse);
    EXPECT_TRUE(second.reverse) << "the controls follow the player's new car";
    EXPECT_FALSE(second.forward);
    // Both cars are locals of this test, and the shared world must not keep a pointer to them.
    world.localVehicle = nullptr;

    world.spawnTime = 2.5f;
    EXPECT_EQ(input.GetTimeSinceDeath(), 2.5f);
    world.hud.AddMessage("Press any key to enter the spawn menu");
    input.ClearHudMessage();
    EXPECT_TRUE(world.hud.GetMessages().empty());
    input.SetShowMap(true);
    EXPECT_TRUE(world.hud.IsFullMapShown());
    input.SetShowMap(false);
    input.ToggleDebugDisplay();
    EXPECT_TRUE(world.showFrameRate);
    input.ToggleDebugDisplay();
    EXPECT_FALSE(world.showFrameRate);
    EXPECT_FALSE(world.hud.IsFullMapShown());
}

}  // namespace
}  // namespace gd
