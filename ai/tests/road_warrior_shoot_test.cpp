/*
 * Checks how a road warrior's shooter chooses, aims at and lets go of a target, and when it
 * reports a threat that makes the car's bot flee. A test places the enemies, binds a shooter to an
 * armed car, lets the units refresh what they see, and then calls Update, whose first call selects
 * at once even with no time passed. The refresh has to follow the placing, since the shooter
 * learns of enemies through the planners. The shooter under test belongs to the test and is
 * separate from the one the bot has itself.
 */
#include "ai/roadwarrior/ai_low_rw_shoot.h"
#include "ai/roadwarrior/ai_mid_rw_entity.h"
#include "ai/tests/line_recorder.h"
#include "ai/tests/road_warrior_fixture.h"
#include "world/projectile.h"

#include <cmath>

namespace gd {
namespace {

// The game scripts' tuning: a target is chosen every 5 s; light, medium and heavy cars feel threatened
// by 1, 2 and 3 drones; the tank threatens within 60 weapon ranges.
class RoadWarriorShoot : public RoadWarriorTeam {
protected:
    static constexpr int kRange = 100;

    // A car of the class at the origin facing +z, armed, driven by a bot of the level's planner, with a
    // shooter bound to it and the level's planners.
    CRoadWarrior& ArmedCar(CAILowRWShoot& shoot, std::int32_t vehicleClass)
    {
        // Class and weapon are set before the planner and the shooter are given the car, so both
        // meet it complete. The car stands at the origin, so an enemy's z is also its distance
        // when it is straight ahead.
        CRoadWarrior& car = MakeCar(Vec3());
        car.vehicleType = vehicleClass;
        Arm(car, kRange);
        m_manager.GetHighRW()->AddBot(&car);
        shoot.SetPlanners(m_manager.GetHighRW(), &Planner());
        shoot.Bind(&car);
        return car;
    }

    // The Korvath units refresh what they see, the cars included.
    void SeeEverything(CKorvathTank* tank)
    {
        if (tank) {
            Planner().AddTank(tank);
        }
        Planner().AddDrones(GetWorld()->drones);
        SeeCars();
    }

    // Kept apart from the tank and drones so that a car made later can be made known without
    // adding those again.
    void SeeCars()
    {
        Planner().AddEnemyVehicles(GetWorld()->roadWarriors);
        RefreshAll();
    }

    CProjectile& MakeMissile(const Vec3& at)
    {
        // The fixture owns the missiles while the world holds bare pointers. Owning each through
        // its own allocation keeps those pointers valid as the vector grows, and TearDown empties
        // the world's list before the fixture's members go.
        m_missiles.push_back(std::make_unique<CProjectile>());
        CProjectile& missile = *m_missiles.back();
        missile.effectIndex = CProjectile::kKorvathMissile;
        missile.alive = true;
        missile.position = at;
        GetWorld()->projectiles.push_back(&missile);
        return missile;
    }

    // The bot of the car flees once a threat is reported.
    const CAIMidRWEntity& BotOf(const CRoadWarrior& car)
    {
        for (const CAIMidRWEntity* bot : m_manager.GetHighRW()->GetBots()) {
            if (bot->GetVehicle() == &car) {
                return *bot;
            }
        }
        // A reference has to be returned even when the search finds nothing, so the failure is
        // recorded and the first bot stands in for the missing one.
        ADD_FAILURE() << "no bot drives the car";
        return *m_manager.GetHighRW()->GetBots().front();
    }

    std::vector<std::unique_ptr<CProjectile>> m_missiles;
};

TEST_F(RoadWarriorShoot, ALightCarNeverTakesTheTankButFeelsItWithinTwiceTheOptimumRange)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 50));
    AddTankWeapon(tank, 4, 1, 200);
    CAILowRWShoot shoot;
    const CAIMidRWEntity& bot = BotOf(ArmedCar(shoot, kVehicleClassLight));
    SeeEverything(&tank);
    // Even an outright preference for the tank must not make a light car take it.
    shoot.SetTargetKind(kIdentityTargetTank);
    shoot.Update(0.0f);
    EXPECT_FALSE(shoot.HasTarget());
    ASSERT_TRUE(bot.IsInFleeMode());
    EXPECT_EQ(bot.GetThreatPosition().z, 50.0f);
    // The tank is 50 away, so the radius is 1.2 x 50 = 60 and its square 3600. Scaling the squared
    // distance instead would give the root of 1.2 x 2500, about 54.8, well outside the tolerance.
    EXPECT_NEAR(std::sqrt(bot.GetThreatRadiusSquared()), 60.0f, 0.5f) << "1.2 x the distance, not its square";
}

// All three enemies lie within the weapon range of 100, so only class and preference decide. A
// kind that the class may not take is no error: the choice falls back to the nearest allowed one,
// which is the drone for a light car asked for the tank and a heavy one asked for the missile.
TEST_F(RoadWarriorShoot, TheNearestCandidateOfThePreferredKindIsChosen)
{
    struct Case {
        std::int32_t vehicleClass;
        EIdentityTarget preferred;
        EIdentityTarget chosen;
    };
    // A still drone at 30, the tank at 60, a missile at 80.
    const Case cases[] = {
        {kVehicleClassMedium, kIdentityTargetNone, kIdentityTargetDrone},
        {kVehicleClassMedium, kIdentityTargetMissile, kIdentityTargetMissile},
        {kVehicleClassMedium, kIdentityTargetTank, kIdentityTargetTank},
        {kVehicleClassLight, kIdentityTargetTank, kIdentityTargetDrone},
        {kVehicleClassHeavy, kIdentityTargetMissile, kIdentityTargetDrone},
    };
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 60));
    MakeDrone(Vec3(0, 0, 30));
    MakeMissile(Vec3(0, 0, 80));
    SeeEverything(&tank);
    for (const Case& c : cases) {
        CAILowRWShoot shoot;
        ArmedCar(shoot, c.vehicleClass);
        // Each case adds another car to the world, so the units have to refresh before the new
        // shooter selects.
        SeeCars();
        shoot.SetTargetKind(c.preferred);
        shoot.Update(0.0f);
        EXPECT_EQ(shoot.GetTargetKind(), c.chosen) << c.vehicleClass << " preferring " << c.preferred;
    }
}

TEST_F(RoadWarriorShoot, AHeavyCarIgnoresMovingDronesAsTargetsButCountsThemAsThreats)
{
    CDrone& first = MakeDrone(Vec3(0, 0, 30));
    CDrone& second = MakeDrone(Vec3(10, 0, 30));
    CDrone& third = MakeDrone(Vec3(-10, 0, 30));
    for (CDrone* drone : {&first, &second, &third}) {
        // Movement is what rules the drones out as targets here; a heavy car does take the still
        // drone of the test above. The threat count ignores movement, and three drones just reach
        // the heavy level of 3.
        drone->velocity = Vec3(5, 0, 0);
    }
    CAILowRWShoot shoot;
    const CAIMidRWEntity& bot = BotOf(ArmedCar(shoot, kVehicleClassHeavy));
    SeeEverything(nullptr);
    shoot.Update(0.0f);
    EXPECT_FALSE(shoot.HasTarget());
    EXPECT_TRUE(bot.IsInFleeMode()) << "three drones threaten a heavy car";
}

TEST_F(RoadWarriorShoot, AThreatLevelOfNoneReportsOnlyOnceADroneIsCounted)
{
    // A count of 0 already reaches a level of 0, so comparing the two alone would report a threat
    // with no drone to take a position from.
    RunLua("function GetRWMediumThreatLevel() return 0 end");
    CAILowRWShoot shoot;
    const CAIMidRWEntity& bot = BotOf(ArmedCar(shoot, kVehicleClassMedium));
    SeeEverything(nullptr);
    shoot.Update(0.0f);
    EXPECT_FALSE(bot.IsInFleeMode()) << "no drone, no threat position";
}

TEST_F(RoadWarriorShoot, AForgottenMissileEndsItsTargetCountedAsDestroyed)
{
    CProjectile& missile = MakeMissile(Vec3(0, 0, 40));
    CAILowRWShoot shoot;
    CRoadWarrior& car = ArmedCar(shoot, kVehicleClassMedium);
    SeeEverything(nullptr);
    shoot.Update(0.0f);
    ASSERT_EQ(shoot.GetTargetKind(), kIdentityTargetMissile);
    EXPECT_TRUE(car.weapon->triggerHeld) << "a missile ahead in range is fired on";
    CProjectile other;
    // Only the projectile actually aimed at ends the target; forgetting another one changes
    // nothing.
    shoot.ForgetTarget(&other);
    EXPECT_TRUE(shoot.HasTarget());
    shoot.ForgetTarget(&missile);
    EXPECT_FALSE(shoot.HasTarget());
    EXPECT_EQ(shoot.GetLastDestroyedKind(), kIdentityTargetMissile);
}

TEST_F(RoadWarriorShoot, SelectionWaitsFiveSecondsOfFrameTimeButTheTargetIsAimedAtEveryUpdate)
{
    CDrone& drone = MakeDrone(Vec3(0, 0, 30));
    CAILowRWShoot shoot;
    ArmedCar(shoot, kVehicleClassMedium);
    SeeEverything(nullptr);
    shoot.Update(0.0f);
    ASSERT_EQ(shoot.GetTargetKind(), kIdentityTargetDrone);
    EXPECT_NEAR(shoot.GetAimPoint().y, -0.6f, 1e-5f) << "a medium car aims 0.6 low";
    // This drone is nearer than the current target and would win any new selection, so keeping the
    // old target proves that none took place.
    MakeDrone(Vec3(0, 0, 10));
    drone.position = Vec3(0, 0, 35);
    // The game clock moves on by 6 s, beyond the interval, while the shooter has been given no
    // frame time. A timer read from that clock would select again too early.
    Wait(60);
    shoot.Update(4.9f);
    EXPECT_EQ(shoot.GetTargetEntity(), &drone) << "no new selection before 5 s of frame time";
    EXPECT_EQ(shoot.GetAimPoint().z, 35.0f);
    drone.alive = false;
    // 4.9 + 0.2 = 5.1 s of frame time, so a selection is due, and the dead drone is booked as
    // destroyed.
    shoot.Update(0.2f);
    EXPECT_EQ(shoot.GetLastDestroyedKind(), kIdentityTargetDrone);
}

// The tank crosses at 10 along x, so any lead would move the aim point sideways. The weapon here
// has a projectile speed of 0, for which a flight time of distance over speed has no meaning, so
// the aim stays on the tank itself.
TEST_F(RoadWarriorShoot, AHeavyCarLeadsOnlyShotsThatTravel)
{
    CKorvathTank& tank = MakeTank(Vec3(0, 0, 80));
    tank.velocity = Vec3(10, 0, 0);
    CAILowRWShoot shoot;
    CRoadWarrior& car = ArmedCar(shoot, kVehicleClassHeavy);
    SeeEverything(&tank);
    shoot.Update(0.0f);
    ASSERT_EQ(shoot.GetTargetKind(), kIdentityTargetTank);
    EXPECT_EQ(car.GetProjectileSpeed(), 0.0f);
    EXPECT_EQ(shoot.GetAimPoint().x, 0.0f) << "no lead without a projectile speed";
}

TEST_F(RoadWarriorShoot, TheTargetLineIsStrongerForThePreferredKind)
{
    MakeDrone(Vec3(0, 0, 30));
    CAILowRWShoot shoot;
    CRoadWarrior& car = ArmedCar(shoot, kVehicleClassMedium);
    SeeEverything(nullptr);
    // The recorder has to exist before the first draw to collect the lines.
    CLineRecorder recorder;
    shoot.DrawDebug();
    EXPECT_TRUE(CLineRecorder::Lines().empty()) << "nothing without a target";
    shoot.Update(0.0f);
    shoot.DrawDebug();
    ASSERT_EQ(CLineRecorder::Lines().size(), 1u) << "a drone without a collision mesh has no bounds";
    EXPECT_EQ(CLineRecorder::Lines()[0].argb, PackLineColour(SgdRGBA(255, 0, 0, 96)));
    EXPECT_EQ(CLineRecorder::Lines()[0].from.z, car.position.z);
    // No Update follows, so the stronger alpha of 192 in place of 96 comes from comparing the
    // preferred kind with the current target at the time of drawing.
    shoot.SetTargetKind(kIdentityTargetDrone);
    shoot.DrawDebug();
    EXPECT_EQ(CLineRecorder::Lines().back().argb, PackLineColour(SgdRGBA(255, 0, 0, 192)));
}

}  // namespace
}  // namespace gd
