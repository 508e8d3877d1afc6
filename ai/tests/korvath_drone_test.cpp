/*
 * Takes drones through patrol, attack, launch and building painting, and checks what each state
 * does to the steer point, the drive, the laser and the threat charged to a target. The entities
 * are made in the world first and then handed to the planner, which creates the drone AIs that
 * DroneAI looks up. States are set directly or reached through planner updates. Flight is not
 * simulated: where a drone has to travel, the test puts it on its steer point.
 */
#include "ai/korvath/ai_low_kor_drive.h"
#include "ai/korvath/ai_mid_drone_entity.h"
#include "ai/korvath/ai_mid_weapon_entity.h"
#include "ai/tests/korvath_team_fixture.h"
#include "world/euler_rotation.h"

#include <cmath>

namespace gd {
namespace {

class KorvathDrone : public KorvathTeam {
protected:
    // Valid only once the planner has been given the drones; the index is not checked.
    CAIMidDroneEntity& DroneAI(std::size_t i = 0) { return *Planner().GetDroneMids()[i]; }

    // The drone follows its look-ahead point exactly, one update at a time, until the condition holds.
    template <class Condition> bool FlyUntil(CDrone& drone, std::size_t i, Condition done, int updates = 100)
    {
        // The condition is tested before each step, so one that already holds moves nothing. The
        // drone is placed before the planner updates, so that update already sees it at the point
        // it was steering for.
        for (int update = 0; update < updates && !done(); ++update) {
            drone.position = DroneAI(i).GetSteerPoint();
            Planner().Update(kStep);
        }
        // Asked once more because the loop may have ended by using up its updates; a condition met
        // by the last of them still counts.
        return done();
    }
};

// Each entry into patrol starts a new walk and must choose a destination. On a ring without
// junctions a walk could run right round to where it began, so a destination equal to the previous
// one would mean a walk that leads nowhere.
TEST_F(KorvathDrone, APatrolWalkOnARingWithoutJunctionsEndsBeforeItComesBackToItsStart)
{
    CDrone& drone = MakeDrone(Vec3(0, 0, 0));
    Planner().AddDrones(GetWorld()->drones);
    for (int walk = 0; walk < 6; ++walk) {
        const int start = DroneAI().GetDestination();
        DroneAI().SetState(kDronePatrol, nullptr);
        EXPECT_NE(DroneAI().GetDestination(), -1) << walk;
        EXPECT_FALSE(DroneAI().GetDrive()->m_bStopped);
        // On the first pass the destination was read before there had been a patrol, so there is
        // no earlier walk to compare with.
        if (walk > 0) {
            EXPECT_NE(DroneAI().GetDestination(), start) << "each walk goes somewhere";
        }
        drone.position = DroneAI().GetSteerPoint();
    }
    EXPECT_TRUE(FlyUntil(drone, 0, [&] {
        return drone.position.DistanceSquaredXZ(Vec3(kRingSide, 0, kRingSide)) < 1.0f;
    })) << "the patrol goes round the ring";
}

// Follows one charge through its life: taken by the attacker, returned when it dies, taken by the
// other drone and returned when that one leaves the attack.
TEST_F(KorvathDrone, ADroneKilledWhileAttackingGivesItsChargeBackOnceSoAnotherMayAttack)
{
    CDrone& first = MakeDrone(Vec3(0, 0, 0));
    CDrone& second = MakeDrone(Vec3(30, 0, 0));
    MakeCar(Vec3(0, 0, 60));
    Planner().AddEnemyVehicles(GetWorld()->roadWarriors);
    Planner().AddDrones(GetWorld()->drones);
    DroneAI(0).SetState(kDronePatrol, nullptr);
    DroneAI(1).SetState(kDronePatrol, nullptr);
    SKorResource& car = *Planner().GetResources().front();
    ASSERT_EQ(car.m_iMaxThreat, 1);
    RefreshAll();
    // Which drone wins is left open. The states are counted as 0 or 1 each, and the references
    // below follow whichever drone got the target.
    const int attacking = (DroneAI(0).GetState() == kDroneAttack) + (DroneAI(1).GetState() == kDroneAttack);
    ASSERT_EQ(attacking, 1) << "the cap of 1 lets one drone attack";
    EXPECT_EQ(car.m_iThreat, 1);
    CDrone& attacker = DroneAI(0).GetState() == kDroneAttack ? first : second;
    CAIMidDroneEntity& other = DroneAI(0).GetState() == kDroneAttack ? DroneAI(1) : DroneAI(0);

    // The charge comes back as the dead drone is noticed, so the other drone may take the target at once.
    attacker.alive = false;
    // An update of zero length shows that the handover needs no time to pass: the threat drops to
    // 0 and is back at 1 within this one call.
    Planner().Update(0.0f);
    EXPECT_EQ(other.GetState(), kDroneAttack);
    EXPECT_EQ(car.m_iThreat, 1);
    // A further second of planning with the dead drone still listed: a second return of its charge
    // would bring the count down to 0 here.
    Plan(1.0f);
    EXPECT_EQ(car.m_iThreat, 1) << "given back once";
    other.SetState(kDronePatrol, nullptr);
    EXPECT_EQ(car.m_iThreat, 0);
}

TEST_F(KorvathDrone, ADroneWithoutAWeaponNeverAttacksAndChargesNothing)
{
    MakeDrone(Vec3(0, 0, 0), false);
    MakeCar(Vec3(0, 0, 60));
    Planner().AddEnemyVehicles(GetWorld()->roadWarriors);
    Planner().AddDrones(GetWorld()->drones);
    DroneAI().SetState(kDronePatrol, nullptr);
    RefreshAll();
    Plan(1.0f);
    EXPECT_EQ(DroneAI().GetState(), kDronePatrol);
    // Even when the attack state is forced, an unarmed drone adds no charge. Leaving the state
    // must then return none either, or the threat would end at -1.
    DroneAI().SetState(kDroneAttack, Planner().GetResources().front());
    EXPECT_EQ(Planner().GetResources().front()->m_iThreat, 0);
    DroneAI().SetState(kDronePatrol, nullptr);
    EXPECT_EQ(Planner().GetResources().front()->m_iThreat, 0);
}

// A launch point lies 80 to one side of the tank and 40 ahead of it, in the tank's own axes.
TEST_F(KorvathDrone, DronesLaunchFromAlternateSidesOfTheTankStartingAtPlusX)
{
    CDrone& drone = MakeDrone(Vec3(5, 0, 5));
    drone.alive = false;
    Planner().AddDrones(GetWorld()->drones);
    const Vec3 before = DroneAI().GetSteerPoint();
    DroneAI().Respawn();
    EXPECT_TRUE(SamePlace(DroneAI().GetSteerPoint(), before)) << "no tank: no launch";

    CKorvathTank& tank = MakeTank(Vec3(1000, 0, 1000));
    // The call without a tank used up no side, so this launch is the first and goes to +x: 1000 +
    // 80 and 1000 + 40. The next goes to 1000 - 80.
    DroneAI().Respawn();
    EXPECT_EQ(DroneAI().GetState(), kDroneLaunch);
    EXPECT_NEAR(DroneAI().GetSteerPoint().x, 1080.0f, 0.01f);
    EXPECT_NEAR(DroneAI().GetSteerPoint().z, 1040.0f, 0.01f);
    DroneAI().Respawn();
    EXPECT_NEAR(DroneAI().GetSteerPoint().x, 920.0f, 0.01f);

    QuaternionFromEulerAngles(tank.orientation, 0.0f, 90.0f, 0.0f);
    // The sides keep alternating from the two launches above, so this one is +x again and the next
    // -x. After the quarter turn the 80 lies along z and the 40 along x; the side part changes
    // sign between the two while the part ahead stays the same.
    DroneAI().Respawn();
    const Vec3 plusX = DroneAI().GetSteerPoint() - tank.position;
    DroneAI().Respawn();
    const Vec3 minusX = DroneAI().GetSteerPoint() - tank.position;
    EXPECT_NEAR(std::fabs(plusX.z), 80.0f, 0.01f) << "the tank's +x turned a quarter round";
    EXPECT_NEAR(std::fabs(plusX.x), 40.0f, 0.01f);
    EXPECT_NEAR(plusX.z, -minusX.z, 0.01f);
    EXPECT_NEAR(plusX.x, minusX.x, 0.01f);
}

// Runs the whole chain: the planner sends the drone to the building, the drone paints it, and a
// launcher on the tank takes the painted building as its target.
TEST_F(KorvathDrone, ARecruitedDronePaintsTheBuildingAndALauncherHoldsThePaintedTargetUntilItsTimeRunsOut)
{
    Planner().InitializeDefaultResourceSheet(kSheetTargetedBuilding, false, true, 1, 0);
    CKorvathTank& tank = MakeTank(Vec3(1000, 0, 1000));
    CWeapon& launcher = AddTankWeapon(tank, 6, 1, 2000);
    CDrone& drone = MakeDrone(Vec3(0, 0, 0));
    Planner().AddTank(&tank);
    Planner().AddWeapons(tank.weapons);
    Planner().AddDrones(GetWorld()->drones);
    DroneAI().SetState(kDronePatrol, nullptr);
    // The factory is 790 from the tank in x and 990 in z, about 1267 in all, while the drone
    // starts near it.
    const CSpawnPoint& factory = MakeBuilding(kSpawnMediumVehicles, "factory", Vec3(210, 0, 10));
    Planner().OnSpawnPointFound(factory);
    RefreshAll();
    ASSERT_EQ(DroneAI().GetState(), kDroneGoToBuilding);

    ASSERT_TRUE(FlyUntil(drone, 0, [&] { return DroneAI().IsPainting(); }));
    EXPECT_TRUE(drone.laserOn);
    EXPECT_TRUE(DroneAI().GetDrive()->m_bStopped) << "a painting drone stands";

    CAIMidWeaponEntity& launcherAI = *Planner().GetWeaponMids().front();
    float longestHeld = 0.0f;
    bool released = false;
    for (int step = 0; step < 40 && !released; ++step) {
        Planner().Update(kStep);
        // The largest value is kept because the timer need not still hold it once the weapon lets
        // go.
        longestHeld = std::max(longestHeld, launcherAI.GetShootTimer());
        // A launcher that has not engaged yet also reports no target, so it counts as released
        // only after its timer has run.
        released = longestHeld > 0.0f && !launcherAI.IsEngaged();
        if (launcherAI.IsEngaged()) {
            EXPECT_TRUE(launcherAI.IsPainted());
            EXPECT_EQ(launcherAI.GetTarget()->m_pEntity, &factory);
        }
    }
    EXPECT_GE(longestHeld, 1.0f) << "the shot timer runs while the painted target is held";
    EXPECT_TRUE(launcher.alive);

    // Painting had stopped the drive, so leaving the state has to start it again as well as switch
    // the laser off.
    DroneAI().SetState(kDronePatrol, nullptr);
    EXPECT_FALSE(drone.laserOn) << "any state change ends the painting";
    EXPECT_FALSE(DroneAI().GetDrive()->m_bStopped);
}

}  // namespace
}  // namespace gd
