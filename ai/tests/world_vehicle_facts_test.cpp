/*
 * Checks that reading the world's vehicle list gives one record per entry in the same order, with
 * a null entry becoming a default record that is not alive.
 */
#include "ai/world_vehicle_facts.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

namespace gd {
namespace {

TEST(WorldVehicleFacts, EachVehicleOfTheWorldsListInItsOrder)
{
    CRoadWarrior first(7, 0);
    first.alive = true;
    first.position = Vec3(1, 2, 3);
    first.vehicleType = 2;
    CRoadWarrior second(8, 1);
    CWorldEntity* world = GetWorld();
    world->vehicles = {&first, nullptr, &second};
    const std::vector<SVehicleFacts> facts = ReadWorldVehicleFacts();
    // The list holds pointers to this test's local vehicles, so it is emptied before the first
    // assertion that could leave the function early.
    world->vehicles.clear();
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_TRUE(facts[0].bAlive);
    EXPECT_EQ(facts[0].vPosition.z, 3.0f);
    EXPECT_EQ(facts[0].iClass, 2);
    EXPECT_EQ(facts[0].iSlot, 7);
    EXPECT_FALSE(facts[1].bAlive) << "an empty entry keeps its place";
    EXPECT_EQ(facts[1].iSlot, 1);
    EXPECT_FALSE(facts[2].bAlive);
    EXPECT_EQ(facts[2].iSlot, 8);
}

}  // namespace
}  // namespace gd
