/*
 * Checks the world entity without running a frame: its tree of group nodes, the way messages
 * spread through it, and its look-ups by index, graph number, vehicle class and shot. Most tests
 * build a world of their own, so they share no state. CreateGroups has to run before entities can
 * join a group or a group can be sent to. The look-ups answer input outside their range with null,
 * false or a default entry, and the tests cover both sides of those limits.
 */
#include "world/projectile.h"
#include "world/world_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gd {

namespace {

// Logs the messages it is handed, with the float argument when there is one.
class CLoggingEntity : public CEntity {
public:
    CLoggingEntity(std::string tag, std::vector<std::string>* log) : m_tag(std::move(tag)), m_log(log) {}
    bool HandleMessage(const SMessage& message) override
    {
        // Gives "vehicle:9=3" for message 9 with the argument 3.0, and "vehicle:13" for message 13
        // without one. The argument is cut to an int to keep the text short.
        std::string line = m_tag + ":" + std::to_string(message.iId);
        if (message.pArg1) {
            line += "=" + std::to_string(static_cast<int>(message.pArg1->GetFloat()));
        }
        m_log->push_back(line);
        return true;
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_log;
};

TEST(WorldEntity, OneWorldForTheWholeRun)
{
    CWorldEntity* world = GetWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(GetWorld(), world);
    EXPECT_FALSE(world->running);
    EXPECT_EQ(world->GetLevelTime(), 0.0f);
    EXPECT_EQ(world->surfaceGrid, nullptr);
}

TEST(WorldEntity, GroupNodesFormTheTwoSubtrees)
{
    CWorldEntity world;
    world.CreateGroups();
    ASSERT_EQ(world.groups.size(), 6u);
    // The static group is the first child and the dynamic group the second. Messages to the whole
    // world follow that order.
    EXPECT_EQ(world.GetFirstChild(), &world.groups[kGroupStatic]);
    EXPECT_EQ(world.groups[kGroupStatic].GetNextSibling(), &world.groups[kGroupDynamic]);
    EXPECT_EQ(world.groups[kGroupDynamic].GetNextSibling(), nullptr);
    const struct {
        int group;
        // Groups 1 and 2 sit under group 0, and groups 4 and 5 under group 3.
        int parent;
    } tree[] = {{1, 0}, {2, 0}, {4, 3}, {5, 3}};
    for (const auto& link : tree) {
        EXPECT_EQ(world.groups[link.group].GetParent(), &world.groups[link.parent]) << link.group;
    }
    EXPECT_EQ(world.groups[kGroupObstacles].GetNextSibling(), &world.groups[kGroupSpawnPoints]);
    EXPECT_EQ(world.groups[kGroupVehicles].GetNextSibling(), &world.groups[kGroupProjectiles]);
}

TEST(WorldEntity, GroupMessagesReachTheGroupsSubtreeOnly)
{
    std::vector<std::string> log;
    CLoggingEntity top("top", &log);
    CWorldEntity world;
    // The world needs a parent for messages sent to it to go through. The parent logs too, so a
    // message that travelled upward would show in the log.
    ASSERT_TRUE(world.Attach(&top));
    world.CreateGroups();
    CLoggingEntity obstacle("obstacle", &log), vehicle("vehicle", &log), weapon("weapon", &log),
        missile("missile", &log);
    ASSERT_TRUE(world.AddToGroup(kGroupObstacles, &obstacle));
    ASSERT_TRUE(world.AddToGroup(kGroupVehicles, &vehicle));
    // Hung under the vehicle and not in a group of its own, so it hears what the vehicle hears,
    // directly after it.
    ASSERT_TRUE(weapon.Attach(&vehicle));
    ASSERT_TRUE(world.AddToGroup(kGroupProjectiles, &missile));
    // Refused because the vehicle already has a place in the tree; an entity has to be detached
    // before it can join another group.
    EXPECT_FALSE(world.AddToGroup(kGroupSpawnPoints, &vehicle));

    // The walk goes depth first: the vehicle, the weapon below it, then the missile in the next
    // group. The obstacle is in the static subtree and hears nothing.
    EXPECT_TRUE(world.SendToGroup(kGroupDynamic, kMsgDrive, 3.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"vehicle:9=3", "weapon:9=3", "missile:9=3"}));
    log.clear();
    EXPECT_TRUE(world.SendToGroupNoArg(kGroupVehicles, kMsgDeathCheck));
    EXPECT_EQ(log, (std::vector<std::string>{"vehicle:13", "weapon:13"}));
    log.clear();
    // Sent to the world itself it reaches both subtrees, the static one first.
    EXPECT_TRUE(world.SendMessage(kMsgDeathCheck));
    EXPECT_EQ(log, (std::vector<std::string>{"obstacle:13", "vehicle:13", "weapon:13", "missile:13"}));

    log.clear();
    // There are six groups, so 6 is the first number outside. Such a call returns false and sends
    // nothing.
    EXPECT_FALSE(world.SendToGroup(6, kMsgDrive, 1.0f));
    EXPECT_FALSE(world.SendToGroupNoArg(-1, kMsgDrive));
    EXPECT_FALSE(world.AddToGroup(6, &obstacle));
    EXPECT_TRUE(log.empty());
}

TEST(WorldEntity, GroupsDoNotExistBeforeTheyAreCreated)
{
    CWorldEntity world;
    CEntity entity;
    // The refusal leaves the entity untouched, so it can still be attached later.
    EXPECT_FALSE(world.AddToGroup(kGroupVehicles, &entity));
    EXPECT_FALSE(world.SendToGroupNoArg(kGroupVehicles, kMsgDrive));
    EXPECT_FALSE(entity.IsAttached());
}

TEST(WorldEntity, ListLookUpsByEightBitIndex)
{
    CWorldEntity world;
    // Only the addresses of these bytes matter. They stand in for vehicles and a spawn point, and
    // the look-ups may hand the pointers back but must never dereference them.
    char storage[5];
    for (char& c : storage) {
        world.vehicles.push_back(reinterpret_cast<CVehicle*>(&c));
    }
    world.spawnPoints.push_back(reinterpret_cast<CSpawnPoint*>(&storage[0]));
    EXPECT_EQ(world.GetVehicle(4), reinterpret_cast<CVehicle*>(&storage[4]));
    // The five entries have the indices 0 to 4, so 5 is the first that gives null. The lists left
    // empty give null even for 0.
    EXPECT_EQ(world.GetVehicle(5), nullptr);
    EXPECT_EQ(world.GetVehicle(255), nullptr);
    EXPECT_EQ(world.GetRoadWarrior(255), nullptr);
    EXPECT_EQ(world.GetRoadWarrior(0), nullptr);
    EXPECT_EQ(world.GetObjectiveVehicle(0), nullptr);
    EXPECT_EQ(world.GetSpawnPoint(0), reinterpret_cast<CSpawnPoint*>(&storage[0]));
    EXPECT_EQ(world.GetSpawnPoint(1), nullptr);
    EXPECT_EQ(&world.GetSpawns(), &world.spawnPoints);
}

TEST(WorldEntity, GraphNumbersMapToTheirStorageSlots)
{
    CWorldEntity world;
    // Storage order: road warriors, Korvath, KorvathA, KorvathB, KorvathAB, drones, fuel trucks.
    const struct {
        int graph;
        int slot;
    } table[] = {{0, 0}, {1, 1}, {4, 2}, {5, 3}, {6, 4}, {2, 5}, {3, 6}, {7, 0}, {-1, 0}, {1000, 0}};
    for (const auto& row : table) {
        EXPECT_EQ(&world.GetWaypoints(row.graph), &world.waypoints[row.slot]) << row.graph;
        EXPECT_EQ(&world.GetEdges(row.graph), &world.edges[row.slot]) << row.graph;
    }
}

TEST(WorldEntity, VehicleClassValuesFallBackToTheLightClass)
{
    CWorldEntity world;
    world.levelDef.fPreptimeLV = 1.0f;
    world.levelDef.fPreptimeMV = 2.0f;
    world.levelDef.fPreptimeHV = 3.0f;
    world.levelDef.iReinforcementCostLV = 10;
    world.levelDef.iReinforcementCostMV = 20;
    world.levelDef.iReinforcementCostHV = 30;
    const struct {
        int vehicleClass;
        float prep;
        int cost;
    } table[] = {{0, 1.0f, 10}, {1, 2.0f, 20}, {2, 3.0f, 30}, {3, 1.0f, 10}, {-1, 1.0f, 10}};
    for (const auto& row : table) {
        EXPECT_EQ(world.GetPrepTime(row.vehicleClass), row.prep) << row.vehicleClass;
        EXPECT_EQ(world.GetReinforcementCost(row.vehicleClass), row.cost) << row.vehicleClass;
    }
    // Availability has no such fallback: class 0 is available here, yet 3 and -1 still give false.
    world.availableVehicles = {true, false, true};
    EXPECT_TRUE(world.GetAvailableVehicles(0));
    EXPECT_FALSE(world.GetAvailableVehicles(1));
    EXPECT_TRUE(world.GetAvailableVehicles(2));
    EXPECT_FALSE(world.GetAvailableVehicles(3));
    EXPECT_FALSE(world.GetAvailableVehicles(-1));
}

TEST(WorldEntity, FindProjectileComparesAddressPortAndNumberOnly)
{
    CWorldEntity world;
    CProjectile first, second, third;
    first.ownerPeer = {0x0100007F, 6005, 0};
    first.shotNumber = 7;
    // Differs from the first owner only in the padding field, which takes no part in the
    // comparison.
    second.ownerPeer = {0x0100007F, 6005, 0xABCD};
    second.shotNumber = 8;
    third.ownerPeer = {0x0100007F, 6006, 0};
    third.shotNumber = 8;
    world.projectiles = {&first, &second, &third};

    // This padding matches none of the three projectiles, so comparing whole records would find
    // nothing.
    netlib::SPeerId owner = {0x0100007F, 6005, 0x1234};  // other padding bytes
    EXPECT_EQ(world.FindProjectile(&owner, 7), &first);
    EXPECT_EQ(world.FindProjectile(&owner, 8), &second);
    // With the other port, shot 8 belongs to the third projectile. The second has the same number
    // but must not be returned.
    owner.port = 6006;
    EXPECT_EQ(world.FindProjectile(&owner, 8), &third);
    EXPECT_EQ(world.FindProjectile(&owner, 7), nullptr);
    owner.binaryAddress = 0x0200007F;
    EXPECT_EQ(world.FindProjectile(&owner, 8), nullptr);
    EXPECT_EQ(world.FindProjectile(nullptr, 7), nullptr);

    // The first of two that match.
    CProjectile twin;
    twin.ownerPeer = first.ownerPeer;
    twin.shotNumber = 7;
    // Put behind the first with the same owner and number, so the search has to stop at the
    // earlier entry in the list.
    world.projectiles.push_back(&twin);
    owner = first.ownerPeer;
    EXPECT_EQ(world.FindProjectile(&owner, 7), &first);
}

TEST(WorldEntity, FrameRateToggles)
{
    CWorldEntity world;
    // Returns the state after the switch, so the first call on a new world gives true.
    EXPECT_TRUE(world.ToggleFrameRate());
    EXPECT_TRUE(world.showFrameRate);
    EXPECT_FALSE(world.ToggleFrameRate());
}

TEST(LevelBounds, FogColourPacksTheIntegerPartsWithinAByte)
{
    SLevelDefinition level;
    level.vHighWorldBBox = Vec3(1000, 200, 800);
    level.vLowWorldBBox = Vec3(0, -50, 0);
    // The fractions are dropped: 200, 16 and 1 are C8, 10 and 01 in hexadecimal, packed with the
    // first component highest into 0xC81001.
    level.vFogColour = Vec3(200.9f, 16.2f, 1.0f);
    SLevelBounds bounds = MakeLevelBounds(level);
    EXPECT_EQ(bounds.fogColour, 0xC81001u);
    EXPECT_EQ(bounds.vHigh.z, 800.0f);
    EXPECT_EQ(bounds.vLow.y, -50.0f);
    // Each component is held within 0 to 255 before packing: 300 becomes 255, and both -4 and NaN
    // become 0. Unchecked, an oversized value would spill into the neighbouring byte.
    level.vFogColour = Vec3(300.0f, -4.0f, NAN);
    EXPECT_EQ(MakeLevelBounds(level).fogColour, 0xFF0000u);
}

}  // namespace

}  // namespace gd
