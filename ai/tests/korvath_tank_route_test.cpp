/*
 * Drives the Korvath tank's route layer by hand and checks where it sends the tank. The tests add
 * a tank to the planner, give path locations, a building or a target goal, then move the tank from
 * one steer point to the next while updating the route. They read back the destination, its place
 * on the route's current graph and whether the low drive has stopped.
 */
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/korvath/ai_mid_kor_entity.h"
#include "ai/tests/korvath_team_fixture.h"
#include "ai/waypoint_graph.h"

namespace gd {
namespace {

class KorvathTankRoute : public KorvathTeam {
protected:
    // Dereferenced without a check, so tests call this only after AddTank.
    CAIMidKorEntity& Route() { return *Planner().GetTankMid(); }

    // Looked up on the route's present graph, since an index stands for another place once a depot
    // graph is in use. The destination must not be -1 here.
    Vec3 DestinationPosition() { return Route().GetGraph()->GetWaypointPosition(Route().GetDestination()); }

    // The tank follows its look-ahead point exactly, one update of the route at a time, until the
    // condition holds; false when it never did.
    template <class Condition> bool DriveUntil(CKorvathTank& tank, Condition done, int updates = 200)
    {
        // The condition is tested before each move, so one that already holds moves nothing; the
        // call after the loop judges the last update. 200 updates of 0.2 s make 40 s at most.
        for (int i = 0; i < updates; ++i) {
            if (done()) {
                return true;
            }
            tank.position = Route().GetSteerPoint();
            Route().Update(0.2f);
        }
        return done();
    }
};

TEST_F(KorvathTankRoute, TheTankWaitsWithoutLocationsAndTheFirstStartsARouteOnTheRoad)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, -10));
    Planner().AddTank(&tank);
    EXPECT_EQ(Route().GetDestination(), -1) << "no destination yet";
    EXPECT_EQ(Route().GetGoal(), kTankRoam);
    EXPECT_TRUE(Route().GetPath().IsEmpty());
    Plan(2.0f);
    EXPECT_TRUE(Route().GetDrive()->m_bStopped) << "the tank waits where it stands through the re-plans";

    // Off the road: the nearest waypoint is index 5 at x = 500, about 36 units away, which also
    // leaves the location out of reach at the road's end.
    Planner().AddKorvathPathLocation(0, Vec3(480, 0, 30));
    EXPECT_EQ(Route().GetDestination(), 5);
    EXPECT_GT(Route().GetPath().GetPointCount(), 1u);
    EXPECT_FALSE(Route().GetDrive()->m_bStopped);
    EXPECT_TRUE(DriveUntil(tank, [&] { return tank.position.x >= 500.0f - 0.01f; }));
    // A condition that never holds just runs 20 more updates at the end of the route; the result
    // is of no interest.
    DriveUntil(
        tank, [] { return false; }, 20);
    EXPECT_FALSE(Route().GetDrive()->m_bStopped) << "roaming with a location beyond reach keeps steering";
    EXPECT_EQ(Route().GetDestination(), 5);
}

TEST_F(KorvathTankRoute, LocationsAndRemovalsGivenBeforeTheTankReachItInOrder)
{
    Planner().AddKorvathPathLocation(0, Vec3(500, 0, 0));
    Planner().AddKorvathPathLocation(1, Vec3(300, 0, 0));
    Planner().AddKorvathPathLocation(0, Vec3(400, 0, 0));
    const CSpawnPoint& depotA = MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective0", Vec3(0, 0, 50));
    Planner().OnObjectiveBuildingFound(depotA);
    Planner().AddKorvathPathLocation(2, Vec3(100, 0, 0));
    // Location 0 was given twice, and finding the depot must leave neither: ids 1 and 2 remain.
    ASSERT_EQ(Planner().GetPathLocations().size(), 2u);

    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    Planner().AddTank(&tank);
    const std::vector<SKorPathLocation>& locations = Route().GetPathLocations();
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(locations[0].id, 1);
    EXPECT_EQ(locations[1].id, 2);
    EXPECT_EQ(Route().GetGraph(), m_manager.GetGraph(kGraphKorvathA));
    EXPECT_TRUE(DriveUntil(tank, [&] { return DestinationPosition().x == 300.0f; }))
        << "the first location left is planned at the end of the route";
}

TEST_F(KorvathTankRoute, AfterADepotIsFoundTheNextLocationIsFoundAndPlannedOnTheNewGraph)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    Planner().AddTank(&tank);
    Planner().AddKorvathPathLocation(0, Vec3(500, 0, 0));
    Planner().AddKorvathPathLocation(2, Vec3(200, 0, 0));
    ASSERT_EQ(DestinationPosition().x, 500.0f);

    // The depot graph lists the road backwards: the base graph's index of x = 200 is x = 300 on it.
    Planner().OnObjectiveBuildingFound(MakeBuilding(kSpawnFuelDepot, "spawnpoint_objective0", Vec3(0, 0, 50)));
    ASSERT_EQ(m_manager.GetKorvathGraph(), m_manager.GetGraph(kGraphKorvathA));
    EXPECT_TRUE(DriveUntil(tank, [&] { return Route().GetGraph() == m_manager.GetGraph(kGraphKorvathA); }));
    // Compared by place rather than index: index 2 kept from the base graph would give 300 here.
    EXPECT_EQ(DestinationPosition().x, 200.0f);
    EXPECT_TRUE(DriveUntil(tank, [&] { return tank.position.DistanceSquaredXZ(Vec3(200, 0, 0)) < 1.0f; }));
}

TEST_F(KorvathTankRoute, TargetModeStopsAtTheWaypointNearestTheBuildingAndOneReachedLocationStops)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    Planner().AddTank(&tank);
    // The nearest waypoint is x = 300, about 61 units off; x = 400 is about 108.
    SKorResource building{kResourceObjectiveBuilding, nullptr, &MakeBuilding(kSpawnFuelDepot, "d", Vec3(310, 0, 60))};
    Route().SetGoal(kTankTarget, &building);
    EXPECT_EQ(DestinationPosition().x, 300.0f);
    EXPECT_TRUE(DriveUntil(tank, [&] { return Route().GetDrive()->m_bStopped; }));
    EXPECT_EQ(Route().GetSteerPoint().x, 300.0f);
    Route().Update(0.2f);
    EXPECT_TRUE(Route().GetDrive()->m_bStopped) << "until a new goal";

    // About 7 units from the stop at x = 300, so roaming finds nowhere to go.
    Route().AddPathLocation(0, Vec3(305, 0, 5));
    Route().SetGoal(kTankRoam, nullptr);
    EXPECT_TRUE(Route().GetDrive()->m_bStopped) << "the one location is within reach";
}

TEST_F(KorvathTankRoute, AGraphWithoutWaypointsStopsTheTankInsteadOfSendingItToTheOrigin)
{
    m_manager.GetGraph(kGraphKorvath)->Destroy();
    CKorvathTank& tank = MakeTank(Vec3(250, 0, 250));
    Planner().AddTank(&tank);
    // Remembered to show that no new steering target was set, the origin included.
    const float targetX = Route().GetDrive()->GetTargetX();
    Planner().AddKorvathPathLocation(0, Vec3(500, 0, 0));
    EXPECT_TRUE(Route().GetDrive()->m_bStopped);
    EXPECT_EQ(Route().GetDrive()->GetTargetX(), targetX);
    Plan(1.0f);
    EXPECT_TRUE(Route().GetDrive()->m_bStopped);
}

}  // namespace
}  // namespace gd
