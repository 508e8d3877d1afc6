/*
 * Checks how tankers choose their destinations and how they are driven. In the first tests the
 * planner holds a tanker's AI: adding the tanker picks a first destination, and updates move a
 * look-ahead point along the route or, on arrival, ask the script where to go next, which the
 * tests count. The TankerDrive tests leave the planner out and update a drive of their own,
 * reading the steering and throttle flags it sets on the tanker. Some of them seed the random
 * numbers to keep the wobble out of a single update.
 */
#include "ai/npc/ai_low_npc_drive.h"
#include "ai/tests/tanker_fixture.h"

#include <cmath>

namespace gd {

namespace {

// Depot A's way out stands at x 150 and depot B's at x 1650 (waypoints 3 and 33).
constexpr float kNearA = 200.0f;
constexpr float kNearB = 1600.0f;

}  // namespace

TEST_F(Tankers, TheFirstDestinationIsTheNearerDepotsWayOutAwayFromTheTank)
{
    struct Case {
        float spawnX;
        bool tank;
        Vec3 tankAt;
        int expected;
    };
    // Near A the tank's x picks waypoint 3 or 51, near B its z picks 57 or 33; without a tank it
    // is the nearer of 3 and 33.
    const Case cases[] = {
        {kNearA, true, Vec3(100, 0, 0), 3},           // tank at a smaller x
        {kNearA, true, Vec3(900, 0, 0), 51},          // tank at a larger x
        {kNearB, true, Vec3(0, 0, -50), 57},          // tank at a smaller z
        {kNearB, true, Vec3(0, 0, 50), 33},           // tank at a larger z
        {kNearA, false, Vec3(), 3},                   // no tank: the nearer way out
        {kNearB, false, Vec3(), 33},                  //
        {(150.0f + 1650.0f) / 2, false, Vec3(), 33},  // halfway counts as nearer B
    };
    for (const Case& c : cases) {
        // The tank of the case before would otherwise still count.
        GetWorld()->korvathTank = nullptr;
        if (c.tank) {
            MakeTank(c.tankAt);
        }
        // The spawn snaps to waypoint 4 or 32 (halfway: 18), whose position decides.
        CObjectiveVehicle& tanker = MakeTanker(Vec3(c.spawnX, 0, 0));
        EXPECT_EQ(Add(tanker).GetDestination(), c.expected) << c.spawnX << " tank " << c.tank;
    }
    EXPECT_EQ(DestinationCalls(), 0) << "the script is asked only on arrival";
}

TEST_F(Tankers, BelowFiftyEightWaypointsTheScriptChoosesTheFirstDestinationWithAWarning)
{
    // The fixed ways out go up to waypoint 57, which only a graph of 58 or more has; with 20 the
    // script has to be asked instead.
    MakeGraph(20);
    // Has to be set before Add, which asks for the destination at once.
    SetScriptDestination("12");
    testing::internal::CaptureStderr();
    CAIMidNPCEntity& ai = Add(MakeTanker(WaypointAt(2)));
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("fuel-truck graph has 20 waypoints"), std::string::npos) << warnings;
    EXPECT_EQ(ai.GetDestination(), 12);
    EXPECT_EQ(DestinationCalls(), 1);
}

TEST_F(Tankers, AScriptDestinationOutsideTheGraphKeepsTheRouteWithAWarning)
{
    // With no tank in the world waypoint 3 is the destination, and the tanker already stands on
    // it, so each update arrives and asks the script again.
    CObjectiveVehicle& tanker = MakeTanker(WaypointAt(3));
    CAIMidNPCEntity& ai = Add(tanker);
    ASSERT_EQ(ai.GetDestination(), 3);
    // Below the first waypoint, just past the last one, far beyond an int, and not finite.
    // Converting any of the last four to an int is undefined in C++, so the range has to be judged
    // on the number itself.
    for (const char* answer : {"-1", "60", "1e30", "-1e30", "0/0", "1/0"}) {
        SetScriptDestination(answer);
        testing::internal::CaptureStderr();
        m_planner->Update(0.25f);
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_NE(warnings.find("is not a waypoint of the fuel-truck graph"), std::string::npos) << answer;
        EXPECT_EQ(ai.GetDestination(), 3) << answer;
    }
    // The fraction is dropped, so this becomes 59, the last waypoint, while 60 was refused above.
    SetScriptDestination("59.75");
    m_planner->Update(0.25f);
    EXPECT_EQ(ai.GetDestination(), 59) << "a number is taken as an integer";
}

TEST_F(Tankers, TheLookAheadMovesTenUnitsPerStepAndEachArrivalAsksTheScript)
{
    CObjectiveVehicle& tanker = MakeTanker(WaypointAt(3));
    CAIMidNPCEntity& ai = Add(tanker);
    ASSERT_EQ(ai.GetDestination(), 3);
    EXPECT_EQ(ai.GetPath().GetPointCount(), 0u) << "the tanker stands at its destination";

    m_planner->Update(0.25f);
    EXPECT_EQ(DestinationCalls(), 1);
    ASSERT_EQ(ai.GetDestination(), 10);
    const float length = ai.GetPath().GetTotalLength();
    ASSERT_GT(length, 0.0f);
    EXPECT_EQ(ai.GetPathParam(), 0.0f);

    // Farther than 30 units from the look-ahead point nothing moves it.
    tanker.position = WaypointAt(3) + Vec3(-40, 0, 0);
    m_planner->Update(0.25f);
    EXPECT_EQ(ai.GetPathParam(), 0.0f);

    int steps = 0;
    // Ends at the second question to the script. The cap of 200 steps keeps a route that never
    // arrives from hanging the test.
    while (DestinationCalls() == 1 && steps < 200) {
        tanker.position = ai.GetSteerPoint();
        const float before = ai.GetPathParam();
        m_planner->Update(0.25f);
        // The parameter runs from 0 to 1 over the whole route, so 10 units are 10 / length: on a
        // route 350 long about 0.029, or 35 steps. The arriving step is left out, as it may be cut
        // short at 1.
        if (DestinationCalls() == 1) {
            EXPECT_NEAR(ai.GetPathParam() - before, 10.0f / length, 1e-5f);
        }
        ++steps;
    }
    EXPECT_EQ(DestinationCalls(), 2) << "the route's end asks for the next destination";
    EXPECT_EQ(ai.GetPathParam(), 1.0f);
    const Vec3 end = ai.GetSteerPoint();
    EXPECT_NEAR(end.x, WaypointAt(10).x, 1e-3f);

    // The script names the waypoint the tanker is at: the look-ahead point stays, and is asked again.
    tanker.position = end;
    m_planner->Update(0.25f);
    EXPECT_EQ(DestinationCalls(), 3);
    EXPECT_EQ(ai.GetPathParam(), 1.0f);
    EXPECT_TRUE(SamePlace(ai.GetSteerPoint(), end));
}

TEST_F(Tankers, ADeadTankersAIDoesNothing)
{
    CObjectiveVehicle& tanker = MakeTanker(WaypointAt(3));
    Add(tanker);
    // The tanker stands on its destination, where a living one would ask the script in this very
    // update.
    tanker.alive = false;
    m_planner->Update(0.25f);
    EXPECT_EQ(DestinationCalls(), 0);
    EXPECT_FALSE(tanker.forward);
}

TEST_F(Tankers, ATankerKeepsOneAIWhenPutIntoPlayAgainAndLosesItWhenRemoved)
{
    CObjectiveVehicle& first = MakeTanker(WaypointAt(3));
    CObjectiveVehicle& second = MakeTanker(WaypointAt(33));
    Add(first);
    // Kept to show that adding and removing the other tanker leaves this AI in place.
    CAIMidNPCEntity* kept = &Add(second);
    // The first tanker escaped and comes back at the other depot.
    first.position = WaypointAt(33);
    Add(first);
    ASSERT_EQ(m_planner->GetVehicles().size(), 2u);
    // Looked up anew rather than through an earlier reference, since adding the tanker again may
    // replace its AI.
    EXPECT_EQ(m_planner->FindVehicleAI(&first)->GetDestination(), 33);

    m_planner->RemoveObjectiveVehicle(&first);
    ASSERT_EQ(m_planner->GetVehicles().size(), 1u) << "the removed tanker's AI is freed (the leak checker agrees)";
    EXPECT_EQ(m_planner->GetVehicles().front(), kept);
    EXPECT_EQ(m_planner->FindVehicleAI(&first), nullptr);

    m_planner->RemoveObjectiveVehicle(&first);
    m_planner->RemoveObjectiveVehicle(nullptr);
    EXPECT_EQ(m_planner->GetVehicles().size(), 1u) << "a tanker without AI changes nothing";
}

// A drive updated on its own: the tanker from SetUp is in the world's list but is not added to the
// planner, so the tests set the drive's target themselves.
class TankerDrive : public Tankers {
protected:
    void SetUp() override
    {
        Tankers::SetUp();
        m_drive.SetVehicle(&MakeTanker(Vec3()));
    }

    // The tanker from SetUp is the first one made, so it stays at the front when a test adds
    // others.
    CObjectiveVehicle& Tanker() { return *GetWorld()->objectiveVehicles.front(); }

    // A sequence whose next update neither wobbles nor overrides the throttle.
    static void SeedWithoutWobble()
    {
        constexpr unsigned kSeed = 1000;
        // Draws the two numbers the next update will use and checks that both are 327 or more,
        // then seeds again so that the update gets the same two.
        crt::SeedRandom(kSeed);
        ASSERT_GT(crt::Random(), 326);
        ASSERT_GE(crt::Random(), 327);
        crt::SeedRandom(kSeed);
    }

    CAILowNPCDrive m_drive;
};

TEST_F(TankerDrive, AvoidanceTurnsAwayFromObstaclesAheadOnly)
{
    const Vec3 P;
    const Vec3 ahead(0, 0, 40);
    struct Case {
        const char* what;
        Vec3 L;
        Vec3 Q;
        Vec3 M;
        float expected;
    };
    // The two crossing rows mirror each other in x and must give opposite turns of the same size.
    // The row with paths apart differs from the first of them in its third vector only, and that
    // is enough for no turn.
    const Case cases[] = {
        {"behind", ahead, Vec3(0, 0, -20), Vec3(0, 0, 40), 0.0f},
        {"still: no look-ahead", Vec3(), Vec3(0, 0, 20), Vec3(), 0.0f},
        // Turning positive steers towards -x, as the turn towards a target does.
        {"ahead on +x, crossing", ahead, Vec3(1, 0, 20), Vec3(-2, 0, 40), 0.6f},
        {"ahead on -x, crossing", ahead, Vec3(-1, 0, 20), Vec3(2, 0, 40), -0.6f},
        {"ahead, paths apart", ahead, Vec3(1, 0, 20), Vec3(0, 0, 40), 0.0f},
        {"far off to the side", ahead, Vec3(500, 0, 20), Vec3(0, 0, 40), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_drive.AvoidObstacle(P, c.L, 1.6f, c.Q, c.M, 1.6f), c.expected) << c.what;
    }
}

TEST_F(TankerDrive, TwoTankersMeetingHeadOnTurnToOppositeSides)
{
    const Vec3 a(0, 0, 0);
    const Vec3 b(2, 0, 30);
    const Vec3 towardsB(1, 0, 40);
    const Vec3 towardsA(-1, 0, -40);
    const float first = m_drive.AvoidObstacle(a, towardsB, 1.6f, b, towardsA, 1.6f);
    // The same meeting from the other tanker's side: the two groups of arguments change places,
    // and only the sign of the result may change.
    const float second = m_drive.AvoidObstacle(b, towardsA, 1.6f, a, towardsB, 1.6f);
    EXPECT_NE(first, 0.0f);
    EXPECT_EQ(first, -second);
}

TEST_F(TankerDrive, NearAConflictTheSpeedFactorFallsToBetweenHalfAndFourFifthsAndRecoversEachUpdate)
{
    CObjectiveVehicle& tanker = Tanker();
    tanker.throttle = 1.0f;
    CObjectiveVehicle& other = MakeTanker(Vec3(0, 0, 30));
    // Both tankers are given throttle, since one that stands still has no look-ahead.
    other.throttle = 0.5f;
    m_drive.SetTarget(0.0f, 500.0f);
    m_drive.Update(0.25f);
    EXPECT_GE(m_drive.GetSpeedScale(), 0.5f);
    EXPECT_LE(m_drive.GetSpeedScale(), 0.8f);
    EXPECT_TRUE(SamePlace(m_drive.GetProbeEnd(), Vec3(0, 0, 40)));

    other.alive = false;
    // One update is enough to return to exactly 1, so the factor does not creep back over several.
    m_drive.Update(0.25f);
    EXPECT_EQ(m_drive.GetSpeedScale(), 1.0f);
}

TEST_F(TankerDrive, ATankerFacingPlusZSteersTowardsItsTargetAndAvoidsNoMissingTank)
{
    CObjectiveVehicle& tanker = Tanker();
    ASSERT_EQ(GetWorld()->korvathTank, nullptr);
    struct Case {
        float x;
        float z;
        bool right;
        bool left;
    };
    // Steering positive turns towards -x; ahead holds the wheel.
    const Case cases[] = {{0, 100, false, false}, {-100, 10, true, false}, {100, 10, false, true}};
    for (const Case& c : cases) {
        // Seeded again for each case, so that the target alone decides the steering.
        SeedWithoutWobble();
        m_drive.SetTarget(c.x, c.z);
        m_drive.Update(0.25f);
        EXPECT_EQ(tanker.steerRight, c.right) << c.x;
        EXPECT_EQ(tanker.steerLeft, c.left) << c.x;
    }
}

TEST_F(TankerDrive, TheThrottleFollowsAlignmentAndDriveValueAndHoldsWithoutATopSpeed)
{
    CObjectiveVehicle& tanker = Tanker();
    struct Case {
        float maxSpeed;
        float throttle;
        float targetZ;
        bool forward;
        bool stop;
    };
    // fMaxSpeed 35: the drive value is the speed measure; aligned the limit is 1, turned away 0.3.
    const Case cases[] = {
        {35, 0, 100, true, false}, {35, 1, 100, true, false},     {35, 2, 100, false, false},
        {35, 3, 100, false, true}, {35, 0.3f, -100, true, false}, {35, 1, -100, false, true},
        {0, 1, 100, false, false}, {-5, 0, 100, false, false},
    };
    // Being at the limit still presses forward: 1 when aligned, 0.3 when turned away. Aligned, 2
    // lets go of both and 3 reverses; turned away, 1 already reverses. With a top speed of 0 or
    // less neither is pressed, even at no throttle.
    for (const Case& c : cases) {
        SeedWithoutWobble();
        m_tankerDef.fMaxSpeed = c.maxSpeed;
        tanker.throttle = c.throttle;
        m_drive.SetTarget(0.0f, c.targetZ);
        m_drive.Update(0.25f);
        EXPECT_EQ(tanker.forward, c.forward) << c.maxSpeed << " " << c.throttle << " " << c.targetZ;
        EXPECT_EQ(tanker.reverse, c.stop) << c.maxSpeed << " " << c.throttle << " " << c.targetZ;
    }
}

TEST_F(TankerDrive, WobbleAndForwardOverrideComeNearOnceInAHundredUpdates)
{
    CObjectiveVehicle& tanker = Tanker();
    // Straight ahead, and nothing here moves the tanker, so any steering counted below is wobble.
    m_drive.SetTarget(0.0f, 1000.0f);
    // Of 20000 updates about 200 should steer and about 100 lift the foot. The bounds below, 100
    // to 400 and 50 to 200, allow from half to double that.
    constexpr int kUpdates = 20000;
    int steered = 0;
    int held = 0;
    for (int i = 0; i < kUpdates; ++i) {
        m_drive.Update(0.25f);
        steered += tanker.steerLeft || tanker.steerRight;
        held += !tanker.forward;
    }
    // About 1 in 100 wobbles (almost all beyond the dead zone); about 1 in 200 overrides lift the foot.
    EXPECT_GT(steered, kUpdates / 200);
    EXPECT_LT(steered, kUpdates / 50);
    EXPECT_GT(held, kUpdates / 400);
    EXPECT_LT(held, kUpdates / 100);
}

}  // namespace gd
