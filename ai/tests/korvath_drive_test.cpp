/*
 * Drives a CAILowKorDrive by hand and reads back the controls it leaves on its vehicle. The tests
 * put a tank or drone in the world, call Init and usually SetTarget, turn the vehicle, and call
 * Update, which sets forward and the steering flags and amounts. Update works from the vehicle's
 * heading, velocity and surroundings at that moment, so a test moves a vehicle and updates again
 * to see the new answer.
 */
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/tests/korvath_team_fixture.h"

#include <cmath>

namespace gd {
namespace {

using KorvathDrive = KorvathTeam;

// Heading of the vehicle: its forward row turned by the angle (degrees) from +z towards +x.
void Face(CVehicle& vehicle, float degrees)
{
    // 0 degrees gives the row (0, 0, 1) and 90 gives (1, 0, 0). Only the forward row is written;
    // the vehicle's other orientation data stay as they were.
    const float radians = degrees * 3.14159265f / 180.0f;
    vehicle.at = Vec3(std::sin(radians), 0.0f, std::cos(radians));
}

// The starting targets come from a sequence that the drives share: the second Init lands 25 lower
// in x and 25 higher in z than the first.
TEST_F(KorvathDrive, EachDriveMadeAimsFurtherAlongUntilADriveIsDestroyed)
{
    CKorvathTank& tank = MakeTank(Vec3());
    auto first = std::make_unique<CAILowKorDrive>();
    auto second = std::make_unique<CAILowKorDrive>();
    first->Init(&tank);
    second->Init(&tank);
    EXPECT_EQ(first->GetTargetX(), 575.0f);
    EXPECT_EQ(first->GetTargetZ(), 175.0f);
    EXPECT_EQ(second->GetTargetX(), 550.0f);
    EXPECT_EQ(second->GetTargetZ(), 200.0f);
    EXPECT_EQ(first->GetMaxTurnTime(), 4.0f) << "read from the script";
    // The first drive is still alive here, so the loss of one drive is enough to restart the
    // sequence for the next Init.
    second.reset();
    CAILowKorDrive third;
    third.Init(&tank);
    EXPECT_EQ(third.GetTargetX(), 575.0f) << "a destroyed drive starts the sequence again";
}

// Forward is on only while the speed is strictly below the wanted one, so each limit is tested
// from just under and exactly at or just over it. An aligned tank wants 10 and one turned too far
// wants 0, which is why 26 degrees fails even at rest. A drone wants between 8 (0.2 x 40) and 40,
// depending on its alignment.
TEST_F(KorvathDrive, TheWantedSpeedFollowsTheAlignmentByKind)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 0));
    CDrone& drone = MakeDrone(Vec3(1000, 0, 1000));
    struct Case {
        bool isTank;
        float facing;  // degrees away from the target straight ahead (+z)
        float speed;   // current speed
        bool forward;  // the forward control afterwards
    };
    // At 30 degrees the formula used at 40 would give 0.866 x 0.75 x 40 = 25.98, yet 39.9 still
    // accelerates: a drone this well aligned wants the full 40.
    const Case cases[] = {
        {true, 0.0f, 0.0f, true},    {true, 0.0f, 9.9f, true},     {true, 0.0f, 10.0f, false},
        {true, 26.0f, 0.0f, false},  {true, 25.0f, 0.0f, true},     // cosine 0.9 lies near 25.84 degrees
        {false, 90.0f, 7.9f, true},  {false, 90.0f, 8.0f, false},   // a drone keeps 0.2 of its speed
        {false, 40.0f, 22.9f, true}, {false, 40.0f, 23.0f, false},  // cos 40 x 0.75 x 40 = 22.98
        {false, 30.0f, 39.9f, true},
    };
    for (const Case& c : cases) {
        CVehicle& vehicle = c.isTank ? static_cast<CVehicle&>(tank) : static_cast<CVehicle&>(drone);
        CAILowKorDrive drive;
        drive.Init(&vehicle);
        // SetTarget has to follow Init, because Init gives the drive a target of its own.
        drive.SetTarget(vehicle.position.x, vehicle.position.z + 100.0f);
        Face(vehicle, c.facing);
        // The velocity points along x whatever the heading. A tank facing +z at 10 must still stop
        // accelerating, so the speed compared is the length of the velocity and not its part along
        // the heading.
        vehicle.velocity = Vec3(c.speed, 0.0f, 0.0f);
        drive.Update();
        EXPECT_EQ(vehicle.forward, c.forward) << c.isTank << " facing " << c.facing << " at " << c.speed;
        EXPECT_TRUE(vehicle.steerLeft || vehicle.steerRight || c.facing == 0.0f) << c.facing;
    }
}

TEST_F(KorvathDrive, SteeringTurnsTowardsTheTargetAndEasesOffNearAlignment)
{
    CKorvathTank& tank = MakeTank(Vec3());
    CAILowKorDrive drive;
    drive.Init(&tank);
    drive.SetTarget(0.0f, 100.0f);
    Face(tank, 90.0f);  // facing +x: the target needs a positive turn, at full amount
    drive.Update();
    EXPECT_TRUE(tank.steerRight);
    EXPECT_FALSE(tank.steerLeft);
    EXPECT_EQ(tank.steerRightAmount, 1.0f);

    Face(tank, -10.0f);
    drive.Update();
    EXPECT_TRUE(tank.steerLeft);
    EXPECT_FALSE(tank.steerRight);
    EXPECT_NEAR(tank.steerLeftAmount, (1.0f - std::cos(10.0f * 3.14159265f / 180.0f)) * 10.0f, 2e-3f);

    Face(tank, 0.0f);
    drive.Update();
    EXPECT_FALSE(tank.steerLeft || tank.steerRight) << "aligned: no turn";

    // Facing 90 degrees would steer right and forward is switched on beforehand, so the check
    // proves that a stopped drive clears the controls instead of leaving them alone.
    drive.m_bStopped = true;
    Face(tank, 90.0f);
    tank.forward = true;
    drive.Update();
    EXPECT_FALSE(tank.steerLeft || tank.steerRight || tank.forward || tank.reverse) << "stopped: all off";
    EXPECT_FALSE(drive.IsTurnTimedOut());
}

// A drone adds pushes from its neighbours to the turn its target asks for, and the sign of the sum
// picks the side. Right turns a drone that faces +z towards -x.
TEST_F(KorvathDrive, ADroneTurnsAwayFromTheTankAndOtherDronesEvenWhenAligned)
{
    CDrone& drone = MakeDrone(Vec3(0, 0, 0));
    CDrone& other = MakeDrone(Vec3(5, 0, 0));
    CAILowKorDrive drive;
    drive.Init(&drone);
    drive.SetTarget(0.0f, 100.0f);
    // Aligned with its target, the drone gets no turn from it, so the neighbour 5 units away
    // decides alone.
    Face(drone, 0.0f);
    drive.Update();
    EXPECT_TRUE(drone.steerRight) << "away from the drone at +x, although aligned";
    EXPECT_EQ(drone.steerRightAmount, 1.0f);

    other.position = Vec3(1000, 0, 0);
    drive.Update();
    EXPECT_FALSE(drone.steerLeft || drone.steerRight) << "no tank: no term of it, and no neighbour";

    // Turned a little to +x the target asks +0.5 and the tank at -x pushes -0.6: the sum -0.1 still steers.
    CKorvathTank& tank = MakeTank(Vec3(-30, 0, 0));
    Face(drone, 10.0f);
    drive.Update();
    EXPECT_TRUE(drone.steerLeft);
    EXPECT_FALSE(drone.steerRight);
    // The mirror image of the case above: both terms change sign, the sum is +0.1 and the drone
    // turns right.
    tank.position = Vec3(30, 0, 0);
    Face(drone, -10.0f);
    drive.Update();
    EXPECT_TRUE(drone.steerRight) << "-0.5 + 0.6";
}

// The distance limit lies between 49 and 51 units. The car stands behind the drone, which faces
// -z, so nearness counts whatever the direction.
TEST_F(KorvathDrive, ADroneNearARoadWarriorDrivesAtHalfItsWantedSpeed)
{
    CDrone& drone = MakeDrone(Vec3(0, 0, 0));
    CRoadWarrior& car = MakeCar(Vec3(0, 0, 49));
    CAILowKorDrive drive;
    drive.Init(&drone);
    drive.SetTarget(0.0f, -100.0f);
    Face(drone, 180.0f);
    // 25 lies between the halved wanted speed of 20 and the full 40, so the forward control flips
    // with the scale alone.
    drone.velocity = Vec3(25.0f, 0.0f, 0.0f);
    drive.Update();
    EXPECT_EQ(drive.GetSpeedScale(), 0.5f);
    EXPECT_FALSE(drone.forward) << "25 is above half of 40";
    car.position = Vec3(0, 0, 51);
    drive.Update();
    EXPECT_EQ(drive.GetSpeedScale(), 1.0f);
    EXPECT_TRUE(drone.forward);
}

}  // namespace
}  // namespace gd
