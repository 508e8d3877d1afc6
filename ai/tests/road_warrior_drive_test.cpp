#include "ai/roadwarrior/ai_low_rw_drive.h"
#include "ai/tests/road_warrior_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gd {
namespace {

class RoadWarriorDrive : public RoadWarriorTeam {
protected:
    void SetUp() override
    {
        RoadWarriorTeam::SetUp();
        Blocked().fill(false);
    }

    // Seeds the generator so that the next two draws, the steering and the throttle noise, stay quiet.
    static void SeedQuiet()
    {
        for (unsigned int seed = 1; seed < 100; ++seed) {
            crt::SeedRandom(seed);
            const int steerNoise = crt::Random();
            if (steerNoise >= 327 && crt::Random() >= 327) {
                crt::SeedRandom(seed);
                return;
            }
        }
        ADD_FAILURE() << "no quiet seed";
    }

    // The car at the origin facing +z, bound to a fresh drive with a target straight ahead.
    CRoadWarrior& CarAheadOfTarget(CAILowRWDrive& drive)
    {
        CRoadWarrior& car = MakeCar(Vec3());
        drive.Bind(&car);
        drive.SetTarget(0.0f, 100.0f);
        return car;
    }

    // Which of the probes (ahead -s, ahead +s, beside -s, beside +s, then the line straight ahead) the
    // oracle blocks; for the car at the origin facing +z, s is +x.
    static std::array<bool, 5>& Blocked()
    {
        static std::array<bool, 5> blocked;
        return blocked;
    }

    static int& LastFlags()
    {
        static int flags = 0;
        return flags;
    }

    static bool ProbeOracle(const Vec3& /*from*/, const Vec3& to, int flags)
    {
        LastFlags() = flags;
        const Vec3 ends[5] = {Vec3(-5.0f, 0.6f, 20.0f), Vec3(5.0f, 0.6f, 20.0f), Vec3(-5.0f, 0.3f, 0.0f),
                              Vec3(5.0f, 0.3f, 0.0f), Vec3(0.0f, 0.6f, 20.0f)};
        for (int i = 0; i < 5; ++i) {
            if (ends[i].DistanceSquared(to) < 0.01f) {
                return !Blocked()[i];
            }
        }
        return true;
    }
};

TEST_F(RoadWarriorDrive, TurnsTowardsATargetOnTheMinusSSideAndEasesNearAlignment)
{
    CAILowRWDrive drive;
    CRoadWarrior& car = CarAheadOfTarget(drive);
    drive.SetTarget(-100.0f, 0.0f);  // facing +z with +y up, s is +x: the target lies on -s
    drive.Update(0.0f);
    EXPECT_TRUE(car.steerRight) << "the positive steer input turns towards -s";
    EXPECT_FALSE(car.steerLeft);
    EXPECT_EQ(car.steerRightAmount, 1.0f);

    drive.SetTarget(100.0f * std::sin(0.3f), 100.0f * std::cos(0.3f));  // a little to +s
    drive.Update(0.0f);
    EXPECT_TRUE(car.steerLeft);
    EXPECT_FALSE(car.steerRight);
    EXPECT_NEAR(car.steerLeftAmount, 2.0f * (1.0f - std::cos(0.3f)), 1e-3f);
    const float eased = car.steerLeftAmount;

    drive.SetTarget(0.0f, 100.0f);  // straight ahead: no term, and the amount is kept
    drive.Update(0.0f);
    EXPECT_FALSE(car.steerLeft || car.steerRight);
    EXPECT_EQ(drive.GetSteerAmount(), eased);
}

TEST_F(RoadWarriorDrive, ThrottleFollowsTheSpeedRatioAndAlignment)
{
    struct Case {
        float facing;    // degrees away from the target straight ahead
        float ratio;     // speed over fMaxSpeed, along the car's heading; negative rolling backwards
        float maxSpeed;  // of the definition
        bool forward;
        bool stop;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 50.0f, true, false},
        {0.0f, 1.0f, 50.0f, true, false},
        {0.0f, 2.0f, 50.0f, false, false},
        {0.0f, 3.0f, 50.0f, false, true},
        {60.0f, 1.5f, 50.0f, true, false},  // alignment 0.5 allows 1.56 of the top
                                            // speed
        {120.0f, 0.3f, 50.0f, true, false},
        {120.0f, 1.0f, 50.0f, false, true},  // behind: 0.3
        // Rolling backwards makes no headway: forward, whether the target is ahead or behind.
        {0.0f, -1.5f, 50.0f, true, false},
        {120.0f, -1.5f, 50.0f, true, false},
        {0.0f, 0.0f, 0.0f, false, false},
        {0.0f, 0.5f, -5.0f, false, false},  // no top speed: it holds
    };
    for (const Case& c : cases) {
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        SVehicleDefinition definition = m_carDef;
        definition.fMaxSpeed = c.maxSpeed;
        car.definition = &definition;
        const float radians = c.facing * 3.14159265f / 180.0f;
        car.at = Vec3(std::sin(radians), 0.0f, std::cos(radians));
        car.velocity = car.at * (c.ratio * c.maxSpeed);
        SeedQuiet();
        drive.Update(0.0f);
        EXPECT_EQ(car.forward, c.forward) << c.facing << " at " << c.ratio << " of " << c.maxSpeed;
        EXPECT_EQ(car.reverse, c.stop) << c.facing << " at " << c.ratio << " of " << c.maxSpeed;
        car.definition = &m_carDef;
    }
}

TEST_F(RoadWarriorDrive, ACarThatDoesNotMoveForThreeSecondsOfFrameTimeBacksOutForHalfTheCheckInterval)
{
    CAILowRWDrive drive;
    CRoadWarrior& car = CarAheadOfTarget(drive);
    SeedQuiet();
    drive.Update(0.0f);  // the first pass only notes the position
    EXPECT_FALSE(drive.IsReversing());
    Wait(40);
    drive.Update(0.0f);
    EXPECT_FALSE(drive.IsReversing()) << "the machine's clock moved on, the frame time did not";
    drive.Update(2.9f);
    EXPECT_FALSE(drive.IsReversing()) << "checks are 3 s apart";
    drive.Update(0.2f);
    ASSERT_TRUE(drive.IsReversing());
    EXPECT_EQ(drive.GetStuckCount(), 1);
    EXPECT_TRUE(car.reverse);
    EXPECT_FALSE(car.forward);
    const float steer = drive.GetReverseSteer();
    EXPECT_EQ(car.steerRight, steer >= 30.0f);
    EXPECT_EQ(car.steerLeft, steer <= -30.0f);

    drive.Update(1.4f);
    EXPECT_TRUE(drive.IsReversing());
    drive.Update(0.2f);
    EXPECT_FALSE(drive.IsReversing()) << "the next check comes 1.5 s later and ends the manoeuvre";
    EXPECT_EQ(drive.GetStuckCount(), 1);

    car.position = Vec3(0.0f, 0.0f, 2.5f);
    drive.Update(3.1f);
    EXPECT_FALSE(drive.IsReversing()) << "moved more than 2 units";
}

// Backing out, a car whose target lies off to a side steers so that its nose swings towards it (the
// input opposite to the one that turns it that way going forwards); with its target straight ahead it
// steers as drawn.
TEST_F(RoadWarriorDrive, BackingOutSwingsTheNoseTowardsATargetOffToASide)
{
    struct Case {
        const char* name;
        Vec2 target;
        bool negative;  // the steer input pressed while backing out
    };
    const Case cases[] = {{"on -s", Vec2(-100.0f, 0.0f), true},
                          {"on +s", Vec2(100.0f, 0.0f), false},
                          {"behind on -s", Vec2(-10.0f, -100.0f), true},
                          {"ahead a little to +s", Vec2(30.0f, 100.0f), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        drive.SetTarget(c.target);
        SeedQuiet();
        drive.Update(0.0f);
        EXPECT_EQ(car.steerRight, c.negative) << "going forwards, the other input";
        drive.Update(3.1f);
        ASSERT_TRUE(drive.IsReversing());
        EXPECT_EQ(car.steerLeft, c.negative);
        EXPECT_EQ(car.steerRight, !c.negative);
    }
}

// Rolling backwards faster than a creep, as a car does after backing out, the wheels turn its nose the
// other way, so the car steers for its target with the other input; slower, or rolling forwards, it
// steers as it does driving on.
TEST_F(RoadWarriorDrive, ACarRollingBackwardsSteersItsNoseTowardsItsTarget)
{
    struct Case {
        const char* name;
        float speed;  // along its heading
        Vec2 target;
        bool negative;  // the steer input pressed
    };
    const Case cases[] = {{"rolling forwards, target on -s", 5.0f, Vec2(-100.0f, 0.0f), false},
                          {"rolling back, target on -s", -5.0f, Vec2(-100.0f, 0.0f), true},
                          {"rolling back, target behind on +s", -5.0f, Vec2(10.0f, -100.0f), false},
                          {"creeping back, target on -s", -0.3f, Vec2(-100.0f, 0.0f), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        drive.SetTarget(c.target);
        car.velocity = car.at * c.speed;
        SeedQuiet();
        drive.Update(0.0f);
        EXPECT_EQ(car.steerLeft, c.negative);
        EXPECT_EQ(car.steerRight, !c.negative);
    }
}

// A car pinned against another car or by a building, moving less than half a unit in 1.5 s of frame
// time, backs out then, without waiting for the stuck check; one that creeps on, or stands out in the
// open (still starting up a bank, perhaps), does not.
TEST_F(RoadWarriorDrive, ACarPinnedByACarOrABuildingBacksOutAfterHalfTheCheckInterval)
{
    struct Case {
        const char* name;
        Vec3 otherCar;  // none at the origin
        Vec3 building;  // none at the origin
        float crept;    // along z between the passes
        bool backsOut;
    };
    // The other car stands 6 units off, near but not touching: a car pressed against it backs out by the
    // press check whether it creeps or not.
    const Case cases[] = {{"against another car", Vec3(0, 0, 6), Vec3(), 0.3f, true},
                          {"against a building's wall", Vec3(), Vec3(0, 0, 40), 0.3f, true},
                          {"creeping on beside another car", Vec3(0, 0, 6), Vec3(), 0.6f, false},
                          {"another car more than 10 units away", Vec3(0, 0, 11), Vec3(), 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWorld()->spawnPoints.clear();
        GetWorld()->roadWarriors.clear();
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        if (!c.otherCar.IsZero()) {
            MakeCar(c.otherCar);
        }
        if (!c.building.IsZero()) {
            GetWorld()->spawnPoints.push_back(&MakeBuilding(0, "spawnpoint_light0", c.building));
        }
        SeedQuiet();
        drive.Update(0.0f);
        drive.Update(1.4f);
        car.position = Vec3(0.0f, 0.0f, c.crept);
        EXPECT_FALSE(drive.IsReversing()) << "not before 1.5 s";
        drive.Update(0.2f);
        EXPECT_EQ(drive.IsReversing(), c.backsOut);
        EXPECT_EQ(car.reverse, c.backsOut);
        if (c.backsOut) {
            drive.Update(1.4f);
            EXPECT_TRUE(drive.IsReversing()) << "backs out for 1.5 s";
            drive.Update(0.2f);
            EXPECT_FALSE(drive.IsReversing()) << "the stuck check after the manoeuvre ends it";
        }
    }
    GetWorld()->spawnPoints.clear();
}

// A car pushed along slowly by another car pressed against it, its body touching the other's, backs out
// after 1.5 s of frame time, though it moves and comes nearer its target; one with no car touching it, or
// one faster than 3 units a second, does not.
TEST_F(RoadWarriorDrive, ACarPushedAlongPressedAgainstAnotherCarBacksOutAfterHalfTheCheckInterval)
{
    struct Case {
        const char* name;
        Vec3 otherCar;
        float speed;  // along z, towards the target
        bool backsOut;
    };
    const Case cases[] = {{"pushed at 1 unit/s by a car beside it", Vec3(2, 0, 0), 1.0f, true},
                          {"another car 5 units away", Vec3(5, 0, 0), 1.0f, false},
                          {"driving on at 4 units/s beside a car", Vec3(2, 0, 0), 4.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWorld()->roadWarriors.clear();
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        CRoadWarrior& other = MakeCar(c.otherCar);
        car.velocity = Vec3(0.0f, 0.0f, c.speed);
        SeedQuiet();
        drive.Update(0.0f);
        car.position.z = other.position.z = 1.4f * c.speed;
        drive.Update(1.4f);
        EXPECT_FALSE(drive.IsReversing()) << "not before 1.5 s";
        car.position.z = other.position.z = 1.6f * c.speed;
        drive.Update(0.2f);
        EXPECT_EQ(drive.IsReversing(), c.backsOut);
    }
    GetWorld()->roadWarriors.clear();
}

// A car lying on its side or roof makes no way until the world rights it where it lies; it then drives on
// at its target, and only a car that still makes no way backs out.
TEST_F(RoadWarriorDrive, ACarRightedFromItsRoofDrivesOnRatherThanBackingOutAsStuck)
{
    struct Case {
        const char* name;
        Vec3 otherCar;  // none at the origin
        bool backingOutAsItRolls;
    };
    const Case cases[] = {{"alone", Vec3(), false},
                          {"beside another car", Vec3(4, 0, 0), false},
                          {"backing out as it rolls", Vec3(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWorld()->roadWarriors.clear();
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        if (!c.otherCar.IsZero()) {
            MakeCar(c.otherCar);
        }
        SeedQuiet();
        drive.Update(0.0f);
        if (c.backingOutAsItRolls) {
            drive.Update(3.0f);
            ASSERT_TRUE(drive.IsReversing()) << "no way made in 3 s";
        }
        car.overturnedTime = 0.1f;
        for (int pass = 0; pass < 8; ++pass) {
            drive.Update(0.5f);
            ASSERT_FALSE(drive.IsReversing()) << "on its roof at " << 0.5f * static_cast<float>(pass + 1) << " s";
        }
        car.overturnedTime = 0.0f;
        car.position = Vec3(1.0f, 0.0f, -1.0f);
        drive.Update(0.5f);
        drive.Update(0.5f);
        EXPECT_FALSE(drive.IsReversing()) << "righted 1 s ago";
        EXPECT_TRUE(car.forward);
        drive.Update(2.1f);
        EXPECT_TRUE(drive.IsReversing()) << "no way made in the 3 s since it was righted";
    }
}

// The 1.5 s a pinned car stands is counted from when it stopped, whenever that was: a car driving up to a
// building's wall that stops there backs out 1.5 s later, not at a check up to 3 s later.
TEST_F(RoadWarriorDrive, ACarThatDrivesUpAndStopsPinnedBacksOutOneAndAHalfSecondsAfterItStopped)
{
    GetWorld()->spawnPoints.clear();
    GetWorld()->spawnPoints.push_back(&MakeBuilding(0, "spawnpoint_light0", Vec3(0, 0, 40)));
    CAILowRWDrive drive;
    CRoadWarrior& car = CarAheadOfTarget(drive);
    SeedQuiet();
    // At 10 units a second for 1 s, then stopped.
    for (int pass = 0; pass <= 24; ++pass) {
        car.position = Vec3(0.0f, 0.0f, std::min(static_cast<float>(pass), 10.0f));
        car.velocity = car.at * (pass <= 10 ? 10.0f : 0.0f);
        drive.Update(0.1f);
        ASSERT_FALSE(drive.IsReversing()) << "at " << 0.1f * static_cast<float>(pass + 1) << " s";
    }
    drive.Update(0.1f);
    drive.Update(0.1f);
    EXPECT_TRUE(drive.IsReversing()) << "stopped at 1.1 s: backs out by 2.7 s";
    GetWorld()->spawnPoints.clear();
}

// After backing out by a building a car rolls on backwards, stands and drives on: 1.5 s after the
// manoeuvre it can be back where the manoeuvre ended. The pin check's time starts again while it rolls
// back faster than half a unit a second, so a car driving on is not taken for pinned; one pressed against
// the wall that only rocks back more slowly than that still is.
TEST_F(RoadWarriorDrive, ACarDrivingOnAfterBackingOutIsNotTakenForPinnedWhereItRolledBackFrom)
{
    struct Case {
        const char* name;
        float rollBack;  // its speed along its heading just after the manoeuvre
        bool backsOutAgain;
    };
    const Case cases[] = {{"rolling back, then driving on", -3.0f, false}, {"rocking against the wall", -0.3f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWorld()->spawnPoints.clear();
        GetWorld()->spawnPoints.push_back(&MakeBuilding(0, "spawnpoint_light0", Vec3(0, 0, 40)));
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        SeedQuiet();
        drive.Update(0.0f);
        drive.Update(1.4f);
        drive.Update(0.2f);
        ASSERT_TRUE(drive.IsReversing()) << "pinned by the wall";
        drive.Update(1.4f);
        drive.Update(0.2f);
        ASSERT_FALSE(drive.IsReversing()) << "the manoeuvre has ended";
        car.velocity = car.at * c.rollBack;
        car.position = Vec3(0.0f, 0.0f, -0.5f);
        drive.Update(0.5f);
        car.velocity = car.at * 2.0f;
        car.position = Vec3(0.0f, 0.0f, 0.2f);
        drive.Update(1.0f);
        EXPECT_EQ(drive.IsReversing(), c.backsOutAgain) << "1.5 s after the manoeuvre, 0.2 units from its end";
    }
    GetWorld()->spawnPoints.clear();
}

// A car told to stop, as a bot holding a building is, brakes while it rolls faster than 3 units a second,
// reverse rolling forwards and forward rolling backwards, and lets a slower roll or push be.
TEST_F(RoadWarriorDrive, ACarToldToStopBrakesOffItsSpeedAndLetsACreepBe)
{
    struct Case {
        float speed;  // along its heading
        bool forward;
        bool reverse;
    };
    const Case cases[] = {{30.0f, false, true}, {-8.0f, true, false}, {2.0f, false, false}, {-2.0f, false, false}};
    for (const Case& c : cases) {
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        car.velocity = car.at * c.speed;
        car.forward = true;
        drive.Stop();
        drive.Update(0.1f);
        EXPECT_EQ(car.forward, c.forward) << "at " << c.speed;
        EXPECT_EQ(car.reverse, c.reverse) << "at " << c.speed;
    }
}

// A car given a stop point, a building it is sent to hold, brakes once it runs faster than it can brake to
// a stand in the way left (at 5 units a second per second), and drives on below that or without the point.
TEST_F(RoadWarriorDrive, ACarOnItsWayToAStopPointBrakesInTimeToStandThere)
{
    struct Case {
        float speed;  // along its heading, towards the target and the point
        float left;   // to the stop point straight ahead; 0 for none
        bool forward;
        bool reverse;
    };
    const Case cases[] = {{25.0f, 40.0f, false, true},  // 20 would stand there
                          {18.0f, 40.0f, true, false},
                          {25.0f, 100.0f, true, false},  // 31.6
                          {25.0f, 0.0f, true, false}};
    for (const Case& c : cases) {
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        car.velocity = car.at * c.speed;
        if (c.left > 0.0f) {
            drive.SetStopPoint(Vec2(0.0f, c.left));
        }
        SeedQuiet();
        drive.Update(0.0f);
        EXPECT_EQ(car.forward, c.forward) << c.speed << " with " << c.left << " left";
        EXPECT_EQ(car.reverse, c.reverse) << c.speed << " with " << c.left << " left";
    }
}

// A car rocking against a bank it cannot climb, or a boulder, moves several units between checks and
// comes no nearer its target: that is no way made, and it backs out as a standing car does. A car that
// gets on, or is given a target further on as it reaches one, does not.
TEST_F(RoadWarriorDrive, ACarThatComesNoNearerItsTargetForThreeSecondsBacksOutHoweverItMoves)
{
    struct Case {
        const char* name;
        Vec3 rockedTo;   // between the checks; the car starts at the origin, its target at z 100
        Vec3 endsAt;     // at the second check
        bool newTarget;  // given the target further on between the checks
        bool backsOut;
    };
    const Case cases[] = {{"rolled back down the bank", Vec3(0, 0, -3), Vec3(0, 0, -3), false, true},
                          {"slid aside along the bank", Vec3(1, 0, -4), Vec3(3, 0, 0.5f), false, true},
                          {"got on", Vec3(0, 0, -1), Vec3(0, 0, 2.5f), false, false},
                          {"reached its target and was given the next", Vec3(), Vec3(), true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWorld()->roadWarriors.clear();  // the earlier cases' cars
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        SeedQuiet();
        drive.Update(0.0f);
        car.position = c.rockedTo;
        drive.Update(1.5f);
        if (c.newTarget) {
            drive.SetTarget(0.0f, 200.0f);
        }
        car.position = c.endsAt;
        drive.Update(1.6f);
        EXPECT_EQ(drive.IsReversing(), c.backsOut);
        EXPECT_EQ(drive.GetStuckCount(), c.backsOut ? 1 : 0);
    }
}

// A car turning round for a target behind it comes no nearer for longer than a check: turning towards it
// by 20 degrees or more while under way counts as way made, and the way it then makes is measured from
// where it turned, not from where it overran its target. Turning away, standing off to one side, or
// pivoting at a creep as a car pressed against another does, is not.
TEST_F(RoadWarriorDrive, ACarTurningRoundForItsTargetIsNotTakenForStuck)
{
    struct Pose {
        Vec3 position;
        float heading;  // degrees from +z towards +x
        float speed;
    };
    struct Case {
        const char* name;
        Vec3 target;
        Pose poses[3];  // at the three checks, 3 s apart
        bool backsOut;  // at the last check
    };
    const Case cases[] = {
        {"turning round for a target behind it",
         Vec3(0, 0, -100),
         {{Vec3(), 0, 0}, {Vec3(2, 0, 2), 60, 4}, {Vec3(5, 0, 1), 120, 5}},
         false},
        {"overran its target and drives back",
         Vec3(0, 0, 100),
         {{Vec3(30, 0, 100), 0, 20}, {Vec3(58, 0, 100), 270, 4}, {Vec3(45, 0, 100), 270, 8}},
         false},
        {"turning away from its target",
         Vec3(0, 0, 100),
         {{Vec3(), 0, 0}, {Vec3(0, 0, 5), 0, 2}, {Vec3(0.5f, 0, 5), 60, 4}},
         true},
        {"standing with its target off to a side",
         Vec3(100, 0, 0),
         {{Vec3(), 0, 0}, {Vec3(5, 0, 0), 0, 2}, {Vec3(5, 0, 0), 0, 0}},
         true},
        {"pivoting towards its target at a creep",
         Vec3(0, 0, -100),
         {{Vec3(), 0, 0}, {Vec3(0, 0, -5), 0, 2}, {Vec3(0.5f, 0, -5.5f), 60, 0.5f}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetWorld()->roadWarriors.clear();
        CAILowRWDrive drive;
        CRoadWarrior& car = MakeCar(Vec3());
        drive.Bind(&car);
        drive.SetTarget(c.target.x, c.target.z);
        SeedQuiet();
        for (int check = 0; check < 3; ++check) {
            const Pose& pose = c.poses[check];
            const float heading = pose.heading * 3.14159265f / 180.0f;
            car.position = pose.position;
            car.at = Vec3(std::sin(heading), 0.0f, std::cos(heading));
            car.velocity = car.at * pose.speed;
            drive.Update(check == 0 ? 0.0f : 3.0f);
            if (check < 2) {
                ASSERT_FALSE(drive.IsReversing()) << "check " << check;
            }
        }
        EXPECT_EQ(drive.IsReversing(), c.backsOut);
    }
}

TEST_F(RoadWarriorDrive, TheFourProbesChooseAwayFromWhatBlocks)
{
    // Every pattern of blocked probes A, B, C, D (bits 0 to 3): -1 the negative steer, +1 the positive
    // one, 0 none; four blocked probes start a reverse manoeuvre.
    const int expected[16] = {0, -1, 1, -1, -1, -1, 1, -1, 1, -1, 1, 1, 0, -1, 1, 0};
    SetLineOfSightOracle(&ProbeOracle);
    CSpawnPoint& building = MakeBuilding(0, "spawnpoint_light0", Vec3(60.0f, 0.0f, 0.0f));
    GetWorld()->spawnPoints.push_back(&building);
    for (int pattern = 0; pattern < 16; ++pattern) {
        for (int i = 0; i < 4; ++i) {
            Blocked()[i] = (pattern >> i & 1) != 0;
        }
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        drive.Update(0.0f);  // notes the position; the clock stands, so no check follows
        SeedQuiet();
        drive.Update(0.0f);
        const int steer = car.steerRight ? 1 : car.steerLeft ? -1 : 0;
        EXPECT_EQ(steer, expected[pattern]) << "pattern " << pattern;
        EXPECT_EQ(drive.IsReversing(), pattern == 15) << "pattern " << pattern;
        EXPECT_EQ(LastFlags(), 47);
    }

    // Nothing within 65 units: no probe is cast.
    GetWorld()->spawnPoints.clear();
    Blocked().fill(true);
    CAILowRWDrive drive;
    CRoadWarrior& car = CarAheadOfTarget(drive);
    LastFlags() = 0;
    SeedQuiet();
    drive.Update(0.0f);
    EXPECT_EQ(LastFlags(), 0);
    EXPECT_FALSE(car.steerLeft || car.steerRight);
}

// A crate straight ahead, between the two rays ahead, blocks the way as both would; a ray blocked
// ahead or beside still decides as it does alone.
TEST_F(RoadWarriorDrive, ACrateStraightAheadBetweenTheRaysIsSteeredRound)
{
    struct Case {
        const char* name;
        std::array<bool, 4> alsoBlocked;  // ahead -s, ahead +s, beside -s, beside +s
        int steer;                        // -1 the negative steer, +1 the positive one
    };
    const Case cases[] = {{"alone", {false, false, false, false}, -1},
                          {"with the +s side beside blocked", {false, false, false, true}, 1},
                          {"with the ray ahead on +s blocked", {false, true, false, false}, 1}};
    SetLineOfSightOracle(&ProbeOracle);
    CSpawnPoint& building = MakeBuilding(0, "spawnpoint_light0", Vec3(60.0f, 0.0f, 0.0f));
    GetWorld()->spawnPoints.push_back(&building);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(c.alsoBlocked.begin(), c.alsoBlocked.end(), Blocked().begin());
        Blocked()[4] = true;
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        drive.Update(0.0f);
        SeedQuiet();
        drive.Update(0.0f);
        EXPECT_EQ(car.steerRight ? 1 : car.steerLeft ? -1 : 0, c.steer);
        EXPECT_FALSE(drive.IsReversing());
    }
}

TEST_F(RoadWarriorDrive, OncomingAndLeadingCarsAreAvoidedByPredictedMotion)
{
    CAILowRWDrive drive;
    CRoadWarrior& car = CarAheadOfTarget(drive);
    car.throttle = 1.0f;
    CRoadWarrior& oncoming = MakeCar(Vec3(-2.0f, 0.0f, 20.0f));  // on the -s side, coming the other way
    oncoming.at = Vec3(0.0f, 0.0f, -1.0f);
    oncoming.throttle = 1.0f;
    drive.Update(0.0f);
    EXPECT_TRUE(car.steerLeft) << "turns towards +s, away from it";
    EXPECT_EQ(drive.GetSpeedFactor(), 1.0f) << "it reaches the crossing place no sooner";

    // The same car ahead going this way a little faster than a half throttle: this one yields.
    oncoming.position = Vec3(-1.0f, 0.0f, 10.0f);
    oncoming.at = Vec3(0.0f, 0.0f, 1.0f);
    oncoming.throttle = 0.6f;
    drive.Update(0.0f);
    EXPECT_EQ(drive.GetSpeedFactor(), 0.5f);

    oncoming.alive = false;
    drive.Update(0.0f);
    EXPECT_EQ(drive.GetSpeedFactor(), 1.0f) << "a dead car is no obstacle";
    EXPECT_FALSE(car.steerLeft || car.steerRight);
}

// A tanker ahead is steered past and slowed behind as a car is: an escort sent to cover one drove up
// behind it at speed and into it, and the two stood locked together.
TEST_F(RoadWarriorDrive, ATankerAheadIsSteeredPastAndSlowedBehindAsACarIs)
{
    for (const bool alive : {true, false}) {
        SCOPED_TRACE(alive ? "a tanker ahead" : "a dead tanker ahead");
        GetWorld()->objectiveVehicles.clear();
        CAILowRWDrive drive;
        CRoadWarrior& car = CarAheadOfTarget(drive);
        car.throttle = 1.0f;
        CObjectiveVehicle& tanker = MakeTanker(Vec3(-2.0f, 0.0f, 15.0f));
        tanker.at = Vec3(0.0f, 0.0f, 1.0f);
        tanker.throttle = 0.3f;
        tanker.alive = alive;
        SeedQuiet();
        drive.Update(0.0f);
        EXPECT_EQ(car.steerLeft, alive) << "turns towards +s, away from it";
        EXPECT_EQ(drive.GetSpeedFactor(), alive ? 0.5f : 1.0f) << "slows behind it";
    }
}

TEST_F(RoadWarriorDrive, NoiseSteersAboutOnceInAHundredPasses)
{
    CAILowRWDrive drive;
    CRoadWarrior& car = CarAheadOfTarget(drive);
    int steered = 0;
    for (int i = 0; i < 5000; ++i) {
        drive.Update(0.0f);
        steered += car.steerLeft || car.steerRight ? 1 : 0;
    }
    // 327 in 32768, and a drawn value beyond the dead zone 98 times in 100.
    EXPECT_GT(steered, 20);
    EXPECT_LT(steered, 90);
}

}  // namespace
}  // namespace gd
