#include "ai/ai_support.h"
#include "ai/line_of_sight.h"
#include "ai/roadwarrior/ai_low_rw_drive.h"
#include "ai/roadwarrior/ai_low_rw_shoot.h"
#include "ai/tests/line_recorder.h"
#include "ai/tests/road_warrior_bots_fixture.h"
#include "base/message.h"
#include "physics/physics.h"
#include "physics/spatial_helpers.h"
#include "presentation/cameras/camera_entity.h"
#include "world/obstacle.h"
#include "world/surface_grid.h"

#include <cmath>
#include <memory>
#include <vector>

namespace gd {
namespace {

// The game scripts' tuning: the drive runs every 0.1 s, ammunition is checked every 10 s and counts as
// low below a quarter, the followed entity is sought every 0.5 s and threats are heard every 5 s.
class RoadWarriorBot : public RoadWarriorBots {
protected:
    // Updates with the car moved onto the rabbit each time, until the bot is in the state (bounded).
    static void DriveUntil(CAIMidRWEntity& bot, std::int32_t state)
    {
        for (int i = 0; i < 200 && bot.GetState() != state; ++i) {
            bot.GetVehicle()->position = bot.GetRabbit();
            bot.Update(0.05f);
        }
    }

    // A weapon whose definition holds the most ammunition, and the ammunition it has.
    void Load(CRoadWarrior& car, int most, int ammo)
    {
        Arm(car, 100);
        m_ammoDef.iAmmo = most;
        car.weapon->definition = &m_ammoDef;
        car.weapon->ammo = ammo;
    }

    SWeaponDefinition m_ammoDef;
};

TEST_F(RoadWarriorBot, AGoToOrderMovesTheRabbitAlongThePathAndHoldsOnlyInsideTheRadius)
{
    struct Case {
        float offset;  // from waypoint 5 when the rabbit reaches its end
        std::int32_t state;
    };
    const Case cases[] = {{10.0f, CAIMidRWEntity::kStateHold}, {25.0f, CAIMidRWEntity::kStateGoTo}};
    for (const Case& c : cases) {
        CAIMidRWEntity& bot = Bot(At(0));
        bot.GoTo(5, true);
        ASSERT_GE(bot.GetPath().GetPointCount(), 2u);
        EXPECT_EQ(bot.GetPathParam(), 0.0f);
        bot.GetVehicle()->position = bot.GetRabbit();
        bot.Update(0.05f);
        EXPECT_NEAR(bot.GetPathParam(), 10.0f / bot.GetPath().GetTotalLength(), 1e-6f) << "10 units a step";
        for (int i = 0; i < 100 && bot.GetPathParam() < 1.0f; ++i) {
            bot.GetVehicle()->position = bot.GetRabbit();
            bot.Update(0.05f);
        }
        ASSERT_EQ(bot.GetPathParam(), 1.0f);
        bot.GetVehicle()->position = At(5) + Vec3(c.offset, 0, 0);
        bot.Update(0.05f);
        EXPECT_EQ(bot.GetState(), c.state) << c.offset;
        EXPECT_EQ(bot.GetDrive()->HasTarget(), c.state != CAIMidRWEntity::kStateHold) << "a holding car stops";
    }
}

TEST_F(RoadWarriorBot, ACarOnItsDestinationCirclesItThirtyToFortyUnitsOutOnEachAxis)
{
    CAIMidRWEntity& bot = Bot(At(3));
    for (unsigned int seed = 1; seed <= 60; ++seed) {
        crt::SeedRandom(seed);
        bot.GetVehicle()->position = At(3);
        bot.GoTo(3, false);
        EXPECT_TRUE(bot.GetPath().IsEmpty());
        EXPECT_EQ(bot.GetRabbit().x, At(3).x) << "the waypoint itself";
        bot.Update(0.05f);
        const float dx = std::fabs(bot.GetRabbit().x - At(3).x);
        const float dz = std::fabs(bot.GetRabbit().z);
        EXPECT_TRUE(dx >= 30.0f && dx <= 40.0f) << dx;
        EXPECT_TRUE(dz >= 30.0f && dz <= 40.0f) << dz;
    }
}

TEST_F(RoadWarriorBot, AHoldingBotIgnoresThreatsButEachStillStartsANewInterval)
{
    CAIMidRWEntity& bot = Bot(At(2));
    bot.GoTo(2, true);
    DriveUntil(bot, CAIMidRWEntity::kStateHold);
    ASSERT_EQ(bot.GetState(), CAIMidRWEntity::kStateHold);
    bot.Flee(At(3), 50.0f);
    EXPECT_FALSE(bot.IsInFleeMode());
    bot.GoTo(6, false);
    Wait(60);
    bot.Update(3.0f);
    bot.Flee(At(3), 50.0f);
    EXPECT_FALSE(bot.IsInFleeMode()) << "3 s of frame time after the ignored threat, whatever the machine's clock";
    bot.Update(2.1f);
    bot.Flee(At(3), 50.0f);
    EXPECT_TRUE(bot.IsInFleeMode());
}

TEST_F(RoadWarriorBot, AFleeingBotTakesTheNearestSafeWaypointAndThenResumesItsOrder)
{
    struct Case {
        float radius;
        int expected;
    };
    // From waypoint 4, away from a threat at waypoint 5: 3 is the nearest outside 150; nothing lies
    // outside 2000, so the farthest from the threat.
    const Case cases[] = {{150.0f, 3}, {2000.0f, 0}};
    for (const Case& c : cases) {
        CAIMidRWEntity& bot = Bot(At(4));
        bot.GoTo(9, false);
        bot.Flee(At(5), c.radius);
        EXPECT_TRUE(bot.IsInFleeMode());
        EXPECT_TRUE(bot.IsOrderSaved());
        EXPECT_EQ(bot.GetDestination(), c.expected) << c.radius;
        for (int i = 0; i < 200 && bot.IsInFleeMode(); ++i) {
            bot.GetVehicle()->position = bot.GetRabbit();
            bot.Update(0.05f);
        }
        EXPECT_FALSE(bot.IsInFleeMode());
        EXPECT_EQ(bot.GetDestination(), 9) << "the order resumes";
        EXPECT_EQ(bot.GetState(), CAIMidRWEntity::kStateGoTo);
        EXPECT_FALSE(bot.IsOrderSaved());
    }
}

TEST_F(RoadWarriorBot, LowAmmunitionDetoursToTheNearestBuildingAndAHoldIsTakenUpAgainWhenFull)
{
    Building(kSpawnFuelDepot, "spawnpoint_objective0", At(3));
    Building(kSpawnMediumVehicles, "spawnpoint_medium0", At(7), false);
    CAIMidRWEntity& bot = Bot(At(2));
    Load(*bot.GetVehicle(), 100, 24);
    bot.GoTo(2, true);
    DriveUntil(bot, CAIMidRWEntity::kStateHold);
    ASSERT_EQ(bot.GetState(), CAIMidRWEntity::kStateHold);
    bot.Update(10.5f);
    EXPECT_TRUE(bot.IsInAmmoMode());
    EXPECT_EQ(bot.GetDestination(), 7) << "past the fuel depot, to a building captured or not";
    bot.GetVehicle()->weapon->ammo = 100;
    bot.Update(10.5f);
    EXPECT_FALSE(bot.IsInAmmoMode());
    EXPECT_EQ(bot.GetDestination(), 2);
    EXPECT_TRUE(bot.GetStopAtDestination());
    DriveUntil(bot, CAIMidRWEntity::kStateHold);
    EXPECT_EQ(bot.GetState(), CAIMidRWEntity::kStateHold);
}

TEST_F(RoadWarriorBot, NoAmmunitionDetourWithoutAWeaponOrAPositiveDivider)
{
    struct Case {
        const char* divider;
        bool armed;
    };
    const Case cases[] = {{"4", false}, {"0", true}, {"-2", true}};
    for (const Case& c : cases) {
        RunLua(std::string("function GetRWLowAmmoDivider() return ") + c.divider + " end");
        CAIMidRWEntity& bot = Bot(At(2));
        if (c.armed) {
            Load(*bot.GetVehicle(), 100, 0);
        }
        bot.GoTo(6, false);
        bot.Update(10.5f);
        EXPECT_FALSE(bot.IsInAmmoMode()) << c.divider << " armed " << c.armed;
        EXPECT_EQ(bot.GetDestination(), 6);
    }
}

TEST_F(RoadWarriorBot, AHelperFollowsAVehicleThatMovedAndPatrolsWhenItDies)
{
    CRoadWarrior& heavy = Car(At(6), kVehicleClassHeavy);
    CAIMidRWEntity& bot = Bot(At(1));
    bot.Help(&heavy);
    EXPECT_TRUE(bot.IsHelping());
    EXPECT_EQ(bot.GetDestination(), 6);
    heavy.position = At(8);
    bot.Update(0.6f);
    EXPECT_EQ(bot.GetDestination(), 8) << "sought again after the seek delay";
    EXPECT_TRUE(bot.IsHelping());
    heavy.alive = false;
    bot.Update(0.05f);
    EXPECT_EQ(bot.GetState(), CAIMidRWEntity::kStatePatrol);
}

TEST_F(RoadWarriorBot, TheBotWritesTheEquipmentAndRecoversFromBeingStuck)
{
    CAIMidRWEntity& bot = Bot(At(1));
    CRoadWarrior& car = *bot.GetVehicle();
    GetCameraManager()->AddVehicleView(&car);
    bot.GoTo(8, false);
    car.atBuildingToRepair = true;
    bot.GetDrive()->SetStuckCount(3);
    const std::size_t lines = GetWorld()->hud.GetDebugLines().size();
    bot.Update(0.05f);
    EXPECT_TRUE(car.equipment) << "a bot uses every building it touches";
    EXPECT_TRUE(car.equipmentChanged);
    EXPECT_EQ(bot.GetDrive()->GetStuckCount(), 0);
    ASSERT_EQ(GetWorld()->hud.GetDebugLines().size(), lines + 1);
    EXPECT_EQ(GetWorld()->hud.GetDebugLines().back(), "Going round where it stuck");
    car.atBuildingToRepair = false;
    bot.Update(0.05f);
    EXPECT_FALSE(car.equipment);
}

// A bot that backed out and still makes no way goes round, to a point 50 units off its way: on the side
// away from the crate, car or tanker it stood against, where there is one; either side at random where
// not. Going round on the crate's side, a bot turned back into it. Backed out facing off its way, it takes
// the side it reaches by turning away from the crate where only one is: turning across the crate to the
// other, it stood pressed against it again and again. Its way runs along +x.
TEST_F(RoadWarriorBot, ABotGoingRoundWhereItStuckTakesTheSideAwayFromWhatItStoodAgainst)
{
    enum class EBlocker {
        kNone,
        kCar,
        kTanker,
        kCrate
    };
    enum class ESide {
        kPlusZ,
        kMinusZ,
        kEither
    };
    struct Case {
        const char* name;
        EBlocker blocker;
        Vec3 offset;  // of the blocker from the car
        Vec3 nose;    // the car's heading
        ESide side;   // that it goes round on
    };
    const Vec3 along(1.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"a car ahead on the +z side", EBlocker::kCar, Vec3(3.0f, 0.0f, 4.0f), along, ESide::kMinusZ},
        {"a car ahead on the -z side", EBlocker::kCar, Vec3(3.0f, 0.0f, -4.0f), along, ESide::kPlusZ},
        {"a tanker ahead on the +z side", EBlocker::kTanker, Vec3(3.0f, 0.0f, 4.0f), along, ESide::kMinusZ},
        {"a crate ahead on the -z side", EBlocker::kCrate, Vec3(3.0f, 0.0f, -4.0f), along, ESide::kPlusZ},
        {"a car beyond reach", EBlocker::kCar, Vec3(3.0f, 0.0f, 11.0f), along, ESide::kEither},
        {"nothing near", EBlocker::kNone, Vec3(), along, ESide::kEither},
        // The crate lies on the -z side of its way, ahead of the car that faces back and to -z: to reach
        // +z it would turn across the crate.
        {"a crate ahead of a car facing back", EBlocker::kCrate, Vec3(-5.0f, 0.0f, -0.5f), Vec3(-1.0f, 0.0f, -1.0f),
         ESide::kMinusZ}};
    // A crate of a definition without a model.
    std::vector<SObstacleDefinition>& obstacleDefinitions = GetWorldDefinitions().obstacleDefs;
    obstacleDefinitions.emplace_back();
    const auto crateType = static_cast<std::int32_t>(obstacleDefinitions.size() - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int plusSide = 0;
        int minusSide = 0;
        for (unsigned int seed = 1; seed <= 8; ++seed) {
            GetWorld()->objectiveVehicles.clear();
            GetWorld()->obstacles.clear();
            std::unique_ptr<CObstacle> crate;
            CAIMidRWEntity& bot = Bot(At(1));
            bot.GetVehicle()->at = c.nose.Normalised();
            const Vec3 blocker = At(1) + c.offset;
            if (c.blocker == EBlocker::kCar) {
                Car(blocker);
            } else if (c.blocker == EBlocker::kTanker) {
                MakeTanker(blocker);
            } else if (c.blocker == EBlocker::kCrate) {
                crate = std::make_unique<CObstacle>(crateType, blocker, ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
                GetWorld()->obstacles.push_back(crate.get());
            }
            bot.GoTo(8, false);
            bot.GetDrive()->SetStuckCount(1);
            crt::SeedRandom(seed);
            bot.Update(0.05f);
            ASSERT_EQ(bot.GetDrive()->GetStuckCount(), 0) << "it went round";
            const float across = bot.GetDrive()->GetTarget().y - At(1).z;
            EXPECT_NEAR(std::fabs(across), 50.0f, 0.01f);
            (across > 0.0f ? plusSide : minusSide) += 1;
            // Out of the next round's way.
            for (CRoadWarrior* car : GetWorld()->roadWarriors) {
                car->alive = false;
            }
        }
        if (c.side == ESide::kEither) {
            EXPECT_GT(plusSide, 0) << "either side at random";
            EXPECT_GT(minusSide, 0) << "either side at random";
        } else {
            EXPECT_EQ(c.side == ESide::kPlusZ ? minusSide : plusSide, 0) << "never on the other side";
        }
    }
    GetWorld()->obstacles.clear();
    obstacleDefinitions.pop_back();
}

// With nothing near that it stood against, a bot that still makes no way stood on a bank: it goes round on
// the lower side, not up the bank. What it stood against still decides where there is something. The car
// stands 150 units off the road with its rabbit on the road towards -z, so its two ways round lie one to
// each side of it along x, on ground that rises or falls along x.
TEST_F(RoadWarriorBot, ABotGoingRoundOnABankTakesTheLowerSide)
{
    struct Case {
        const char* name;
        float rise;       // of the ground per unit along x
        bool crateAtLow;  // a crate beside the car on the lower side
        float side;       // of the car along x that it goes round on
    };
    const Case cases[] = {{"ground rising along x", 0.2f, false, -1.0f},
                          {"ground falling along x", -0.2f, false, 1.0f},
                          {"a crate on the lower side", 0.2f, true, 1.0f}};
    SLevelDefinition level;
    level.iNumTerrainCells = 101;
    level.fCellSize = 10.0f;
    level.vHighWorldBBox = Vec3(1000.0f, 300.0f, 1000.0f);
    CSurfaceGrid grid(level);
    std::vector<SObstacleDefinition>& obstacleDefinitions = GetWorldDefinitions().obstacleDefs;
    obstacleDefinitions.emplace_back();
    const auto crateType = static_cast<std::int32_t>(obstacleDefinitions.size() - 1);
    CSurfaceGrid* const savedGrid = GetWorld()->surfaceGrid;
    GetWorld()->surfaceGrid = &grid;
    const Vec3 stuck(100.0f, 0.0f, 150.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int iz = 0; iz < level.iNumTerrainCells; ++iz) {
            for (int ix = 0; ix < level.iNumTerrainCells; ++ix) {
                grid.heights[static_cast<std::size_t>(iz * level.iNumTerrainCells + ix)] =
                    100.0f + c.rise * level.fCellSize * float(ix);
            }
        }
        const float lowSide = c.rise > 0.0f ? -1.0f : 1.0f;
        CObstacle crate(crateType, stuck + Vec3(4.0f * lowSide, 0.0f, -3.0f), ox::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
        GetWorld()->obstacles.clear();
        if (c.crateAtLow) {
            GetWorld()->obstacles.push_back(&crate);
        }
        for (unsigned int seed = 1; seed <= 8; ++seed) {
            CAIMidRWEntity& bot = Bot(stuck);
            bot.GetVehicle()->at = Vec3(0.0f, 0.0f, -1.0f);
            bot.GoTo(8, false);
            // Expected rather than asserted: the world must not be left with this test's grid and crate.
            EXPECT_NEAR(bot.GetRabbit().z, 0.0f, 0.01f);
            bot.GetDrive()->SetStuckCount(1);
            crt::SeedRandom(seed);
            bot.Update(0.05f);
            EXPECT_EQ(bot.GetDrive()->GetStuckCount(), 0) << "it went round";
            EXPECT_GT((bot.GetDrive()->GetTarget().x - stuck.x) * c.side, 25.0f) << "seed " << seed;
            bot.GetVehicle()->alive = false;
        }
    }
    GetWorld()->obstacles.clear();
    GetWorld()->surfaceGrid = savedGrid;
    obstacleDefinitions.pop_back();
}

// A building standing between the car and its destination's waypoint (its back wall towards the car) hides
// the waypoint: the car goes by the road from the nearest waypoint it sees, not straight into the wall.
TEST_F(RoadWarriorBot, ABotBehindTheBuildingOfItsWaypointGoesRoundByTheRoad)
{
    // The building: x 290 to 310, z 10 to 30, between waypoint 3 and a car 50 units off the road.
    SetLineOfSightOracle([](const Vec3& from, const Vec3& to, int) {
        for (int i = 0; i <= 100; ++i) {
            const Vec3 p = from + (to - from) * (float(i) / 100.0f);
            if (p.x > 290.0f && p.x < 310.0f && p.z > 10.0f && p.z < 30.0f) {
                return false;
            }
        }
        return true;
    });
    struct Case {
        Vec3 car;
        Vec3 rabbit;
    };
    const Case cases[] = {
        {At(3) + Vec3(0.0f, 0.0f, 50.0f), At(2)},   // behind the building: by waypoint 2, the nearest it sees
        {At(3) + Vec3(0.0f, 0.0f, -50.0f), At(3)},  // in front: straight there
    };
    for (const Case& c : cases) {
        CAIMidRWEntity& bot = Bot(c.car);
        bot.GoTo(3, false);
        EXPECT_NEAR(bot.GetRabbit().x, c.rabbit.x, 1e-3f) << c.car.z;
        EXPECT_NEAR(bot.GetRabbit().z, c.rabbit.z, 1e-3f) << c.car.z;
        if (bot.GetRabbit().x != At(3).x) {
            ASSERT_EQ(bot.GetPath().GetPointCount(), 2u);
            EXPECT_NEAR(bot.GetPath().GetPointAt(1.0f).x, At(3).x, 1e-3f) << "and on to its waypoint";
        }
    }
}

// Sent to hold a building, a bot slows on its way in so that it can stand there; sent on past it, it does not.
TEST_F(RoadWarriorBot, ABotSentToHoldAWaypointBrakesInTimeToStandThere)
{
    for (const bool stop : {true, false}) {
        CAIMidRWEntity& bot = Bot(At(8) - Vec3(25.0f, 0.0f, 0.0f));
        CRoadWarrior& car = *bot.GetVehicle();
        car.at = Vec3(1.0f, 0.0f, 0.0f);
        car.velocity = Vec3(20.0f, 0.0f, 0.0f);
        bot.GoTo(8, stop);
        bool braked = false;
        for (int frame = 0; frame < 20; ++frame) {
            bot.Update(0.05f);
            braked = braked || car.reverse;
        }
        EXPECT_EQ(braked, stop) << (stop ? "sent to hold it" : "sent on past it");
    }
}

TEST_F(RoadWarriorBot, ACarSentAwayFromWhereItStuckDrivesOnToItsRabbitOnceItGetsThere)
{
    CAIMidRWEntity& bot = Bot(At(1));
    CRoadWarrior& car = *bot.GetVehicle();
    bot.GoTo(8, false);
    bot.GetDrive()->SetStuckCount(3);
    bot.Update(0.05f);
    const Vec2 point = bot.GetDrive()->GetTarget();
    const Vec3 away(point.x, 0.0f, point.y);
    ASSERT_GT(away.DistanceSquaredXZ(bot.GetRabbit()), 900.0f) << "a point other than the rabbit";

    // On its way the car keeps to the point...
    car.position = car.position + (away - car.position) * 0.25f;
    ASSERT_GT(car.position.DistanceSquaredXZ(away), 900.0f);
    bot.Update(0.05f);
    EXPECT_EQ(bot.GetDrive()->GetTarget().x, point.x);
    EXPECT_EQ(bot.GetDrive()->GetTarget().y, point.y);

    // ...and within reach of it, as of a rabbit, it is given its rabbit again.
    car.position = away + Vec3(20.0f, 0.0f, 20.0f);
    ASSERT_GT(car.position.DistanceSquaredXZ(bot.GetRabbit()), 900.0f) << "not at the rabbit itself";
    bot.Update(0.05f);
    EXPECT_EQ(bot.GetDrive()->GetTarget().x, bot.GetRabbit().x);
    EXPECT_EQ(bot.GetDrive()->GetTarget().y, bot.GetRabbit().z);
}

// A bot on its way along the road that stands against a boulder, or rocks on a bank it cannot climb,
// backs out and goes round within 10 s: to a point off to one side of its line to the rabbit, well
// clear of the line and no nearer the rabbit than where it stuck.
TEST_F(RoadWarriorBot, ABotThatMakesNoWayBacksOutAndGoesRoundWithinTenSeconds)
{
    constexpr float kFrame = 0.05f;
    struct Case {
        const char* name;
        float rock;  // how far it rolls back and forth along x, every second
    };
    const Case cases[] = {{"standing against a boulder", 0.0f}, {"rocking on a bank", 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAIMidRWEntity& bot = Bot(At(1) + Vec3(0.0f, 0.0f, 5.0f));
        CRoadWarrior& car = *bot.GetVehicle();
        bot.GoTo(8, false);
        const Vec3 stuck = car.position;
        float backingOut = 0.0f;
        float goneRound = -1.0f;
        for (int frame = 1; frame <= static_cast<int>(10.0f / kFrame) && goneRound < 0.0f; ++frame) {
            const bool back = frame / 20 % 2 == 1;
            car.position = stuck + Vec3(back ? -c.rock : 0.0f, 0.0f, 0.0f);
            bot.Update(kFrame);
            backingOut += car.reverse ? kFrame : 0.0f;
            const Vec2 target = bot.GetDrive()->GetTarget();
            const Vec3 rabbit = bot.GetRabbit();
            if (target.x != rabbit.x || target.y != rabbit.z) {
                goneRound = static_cast<float>(frame) * kFrame;
                EXPECT_GE(backingOut, 1.0f) << "backed out first";
                const Vec2 ahead = NormalisedXZ(rabbit.x - stuck.x, rabbit.z - stuck.z);
                const float aside = (target.x - stuck.x) * ahead.y - (target.y - stuck.z) * ahead.x;
                const float along = (target.x - stuck.x) * ahead.x + (target.y - stuck.z) * ahead.y;
                EXPECT_GT(std::fabs(aside), 40.0f) << "off to one side of its way";
                EXPECT_LE(along, 0.0f) << "no nearer the rabbit";
            }
        }
        EXPECT_GE(goneRound, 0.0f) << "went round within 10 s";
    }
}

// A new order, or its rabbit moving on, while a car backs out leaves the backing out to run its course,
// and the going round after it heads off from the new way: ended a fraction of a second in, it left the
// car against the crate it had begun to back away from.
TEST_F(RoadWarriorBot, ABackingOutRunsItsCourseWhateverComesWhileItLasts)
{
    constexpr float kFrame = 0.05f;
    // The car stands where it is until it backs out (within 5 s).
    const auto StandUntilItBacksOut = [](CAIMidRWEntity& bot) {
        for (int frame = 0; frame < 100 && !bot.GetDrive()->IsReversing(); ++frame) {
            bot.Update(kFrame);
        }
        return bot.GetDrive()->IsReversing();
    };
    struct Case {
        const char* name;
        void (*comes)(CAIMidRWEntity& bot);
    };
    const Case cases[] = {
        {"a new order", [](CAIMidRWEntity& bot) { bot.GoTo(0, false); }},
        {"its rabbit moving on", [](CAIMidRWEntity& bot) { bot.GetVehicle()->position = bot.GetRabbit(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAIMidRWEntity& bot = Bot(At(1) + Vec3(0.0f, 0.0f, 5.0f));
        CRoadWarrior& car = *bot.GetVehicle();
        bot.GoTo(8, false);
        ASSERT_TRUE(StandUntilItBacksOut(bot));

        c.comes(bot);
        float backingOut = 0.0f;
        for (int frame = 0; frame < 60 && bot.GetDrive()->IsReversing(); ++frame) {
            bot.Update(kFrame);
            backingOut += kFrame;
        }
        EXPECT_GE(backingOut, 1.4f) << "backed out for its time";
        const Vec3 rabbit = bot.GetRabbit();
        const Vec2 target = bot.GetDrive()->GetTarget();
        const Vec2 ahead = NormalisedXZ(rabbit.x - car.position.x, rabbit.z - car.position.z);
        const float aside = (target.x - car.position.x) * ahead.y - (target.y - car.position.z) * ahead.x;
        EXPECT_GT(std::fabs(aside), 40.0f) << "goes round, off its new way";
    }

    // Put back into play, a car destroyed while it backed out drives its new way at once.
    CAIMidRWEntity& bot = Bot(At(1) + Vec3(0.0f, 0.0f, 5.0f));
    bot.GoTo(8, false);
    ASSERT_TRUE(StandUntilItBacksOut(bot));
    bot.Respawn(3, kVehicleClassLight);
    bot.Update(kFrame);
    EXPECT_FALSE(bot.GetDrive()->IsReversing());
    EXPECT_EQ(bot.GetDrive()->GetTarget().x, bot.GetRabbit().x);
    EXPECT_EQ(bot.GetDrive()->GetTarget().y, bot.GetRabbit().z);
}

TEST_F(RoadWarriorBot, TurboIsOnAlongTheLongestStretchAndLetGoWhileTheCarBrakes)
{
    CAIMidRWEntity& bot = Bot(At(0));
    CRoadWarrior& car = *bot.GetVehicle();
    car.at = Vec3(1, 0, 0);
    bot.GoTo(9, false);
    bot.Update(0.1f);
    ASSERT_TRUE(car.forward);
    EXPECT_TRUE(car.turbo) << "the rabbit is on the path's first stretch, as long as any";

    // Three times the top speed straight at the rabbit: the drive brakes.
    car.velocity = car.at * (3.5f * car.GetDefinition()->fMaxSpeed);
    bot.Update(0.1f);
    ASSERT_TRUE(car.reverse);
    EXPECT_FALSE(car.turbo) << "no turbo on the brake";

    car.velocity = Vec3();
    bot.Update(0.1f);
    ASSERT_FALSE(car.reverse);
    EXPECT_TRUE(car.turbo);
}

// A bot's car far from every player, moved as the physics moves it without its body: its controls
// integrated, driven kinematically, its heading read back from its orientation as its model frame gives
// it. The sample content's light car.
class FarRoadWarriorBot : public RoadWarriorBot {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    FarRoadWarriorBot()
    {
        m_light.fMaxSpeed = 30.0f;
        m_light.fMaxAcceleration = 1.0f;
        m_light.fBrakePower = 400.0f;
        m_light.fMaxTurnRate = 2.0f;
        m_light.fMaxRotation = 60.0f;
    }

    // The car faces along the degrees of yaw from +z.
    CAIMidRWEntity& FarBot(const Vec3& at, float yaw)
    {
        CAIMidRWEntity& bot = Bot(at);
        CRoadWarrior& car = *bot.GetVehicle();
        car.definition = &m_light;
        car.maxSpeed = m_light.fMaxSpeed;
        car.authority = true;
        car.physicsState.physicsLod = kPhysicsLodTerrainFollow;
        RotateOrientation(car.orientation, Vec3(0.0f, 1.0f, 0.0f), yaw);
        car.at = QuaternionRotateVector(car.orientation, Vec3(0.0f, 0.0f, 1.0f));
        return bot;
    }

    static void PlayFrame(CAIMidRWEntity& bot)
    {
        CRoadWarrior& car = *bot.GetVehicle();
        bot.Update(kFrame);
        car.UpdateControls(kFrame);
        CPhysics::KinematicDrive(car, kFrame);
        car.at = QuaternionRotateVector(car.orientation, Vec3(0.0f, 0.0f, 1.0f));
    }

    SVehicleDefinition m_light;
};

TEST_F(FarRoadWarriorBot, OnTurboWithItsTargetBehindItBrakesAndTurnsRoundRatherThanRocking)
{
    // Flat out along the road on turbo, facing +x...
    CAIMidRWEntity& bot = FarBot(At(5), 90.0f);
    CRoadWarrior& car = *bot.GetVehicle();
    car.forward = true;
    car.turbo = true;
    car.throttle = 1.5f;
    // ...when it is sent back down the road: the rabbit lies behind it and it brakes.
    bot.GoTo(0, false);
    bool braked = false;
    int frame = 0;
    for (; frame < 20 * 60 && car.position.x > At(3).x; ++frame) {
        PlayFrame(bot);
        braked = braked || car.reverse;
    }
    EXPECT_TRUE(braked);
    EXPECT_LE(car.position.x, At(3).x) << "200 units back down the road within 20 s; after " << frame / 60
                                       << " s it is at " << car.position.x << ", " << car.position.z;
    EXPECT_LT(car.at.x, -0.9f) << "turned round";
    EXPECT_GT(car.velocity.Dot(car.at), 0.0f) << "driving forwards";
}

TEST_F(RoadWarriorBot, TheViewedBotShowsItsStateLineOnceWhileTheDebugSwitchIsOn)
{
    CAIMidRWEntity& bot = Bot(At(1));
    CRoadWarrior& car = *bot.GetVehicle();
    GetCameraManager()->AddVehicleView(&car);
    CCameraEntity& view = *GetCameraManager()->GetCurrentView();
    SRWProject project;
    project.name = "Depot A";
    bot.SetProject(&project);
    bot.GoTo(8, false);
    bot.Flee(At(2), 50.0f);
    // The HUD answers a copy of its lines: each check reads them anew.
    const auto lines = [] { return GetWorld()->hud.GetDebugLines(); };
    const std::size_t before = lines().size();
    m_manager.SendSimpleMessage(kMsgDebugStatus);
    EXPECT_EQ(lines().size(), before) << "the switch is off";
    m_manager.ToggleShowRWLines();
    m_manager.SendSimpleMessage(kMsgDebugStatus);
    ASSERT_EQ(lines().size(), before + 1);
    EXPECT_EQ(lines().back(), "HI Project: Depot A, MID Flee");
    EXPECT_FALSE(view.bDebugText);
    m_manager.SendSimpleMessage(kMsgDebugStatus);
    EXPECT_EQ(lines().size(), before + 1) << "until the view asks again";
    bot.SetProject(nullptr);
}

TEST_F(RoadWarriorBot, AHelpingBotWithoutAProjectShowsTheCoveredCarsName)
{
    CAIMidRWEntity& bot = Bot(At(1));
    GetCameraManager()->AddVehicleView(bot.GetVehicle());
    CCameraEntity& view = *GetCameraManager()->GetCurrentView();
    CRoadWarrior& helped = MakeCar(At(4));
    helped.playerName = "Vane";
    bot.Help(&helped);
    m_manager.ToggleShowRWLines();
    const auto line = [this, &view] {
        view.bDebugText = true;
        m_manager.SendSimpleMessage(kMsgDebugStatus);
        return GetWorld()->hud.GetDebugLines().back();
    };
    EXPECT_EQ(line(), "HI Cover: Vane");
    SRWProject project;
    project.name = "Escort";
    bot.SetProject(&project);
    EXPECT_EQ(line(), "HI Project: Escort") << "a project's name comes first";
    bot.SetProject(nullptr);
    bot.Patrol();
    EXPECT_EQ(line(), "MID Patrol") << "no longer helping";
}

TEST_F(RoadWarriorBot, ABotWithAProjectDrawsInGreenByPriority)
{
    CAIMidRWEntity& bot = Bot(At(1));
    SRWProject project;
    project.priority = 50;
    bot.SetProject(&project);
    bot.GoTo(8, false);
    CLineRecorder recorder;
    bot.DrawDebug();
    ASSERT_FALSE(CLineRecorder::Lines().empty());
    EXPECT_EQ(CLineRecorder::Lines().front().argb, PackLineColour(SgdRGBA(0, 255, 0, 78)));
    bot.SetProject(nullptr);
    CLineRecorder::Lines().clear();
    bot.DrawDebug();
    EXPECT_TRUE(CLineRecorder::Lines().empty()) << "a bot without a project or a detour draws nothing of its own";
}

}  // namespace
}  // namespace gd
