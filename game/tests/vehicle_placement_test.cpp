#include "ai/ai_manager_entity.h"
#include "physics/ode_session.h"
#include "physics/spatial_helpers.h"
#include "world/objective_vehicle.h"
#include "world/tests/structure_fixture.h"
#include "world/vehicle_placement.h"
#include "world/world_ai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gd {
namespace {

const ox::Quaternion kNoTurn{0.0f, 0.0f, 0.0f, 1.0f};

// Cars put into play at a building on the flat test level, as the player and the bots put theirs: each
// asks for the building's own place, and the AI manager, installed as the game installs it, finds where
// it goes. The first car made is the player's, so that the physics simulates every car near it in full.
// The heavy class is a car whose body rides high on big wheels, as the sample's heavy car and tanker do:
// put down, its hull's bottom stands above the lines of sight 1 above the ground, which pass under it.
class VehiclePlacement : public StructureTest {
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        m_savedDefinitions = GetWorldDefinitions().vehicleDefs;
        GetWorldDefinitions().vehicleDefs[kVehicleClassLight] = QuickCar();
        Write("tall.dff", {SPart{0, Vec3(0, 0, 0), 3.4f}, SPart{1, Vec3(-1.4f, -1.2f, 2.1f), 0.7f},
                           SPart{2, Vec3(1.4f, -1.2f, 2.1f), 0.7f}, SPart{3, Vec3(-1.4f, -1.2f, -2.1f), 0.7f},
                           SPart{4, Vec3(1.4f, -1.2f, -2.1f), 0.7f}});
        Write("tall_col.dff", {test_models::BoxPart(Vec3(1.4f, 0.9f, 3.0f))});
        SVehicleDefinition& tall = GetWorldDefinitions().vehicleDefs[kVehicleClassHeavy];
        tall = QuickCar();
        tall.vehicleClass = kVehicleClassHeavy;
        tall.strModelPath = "tall.dff";
        tall.fSuspensionHeight = 0.15f;
        SetWorldAI(&m_ai);
    }

    void TearDown() override
    {
        SetWorldAI(nullptr);
        world->vehicles.clear();
        GetWorldDefinitions().vehicleDefs = m_savedDefinitions;
        StructureTest::TearDown();
    }

    CRoadWarrior& NewCar()
    {
        const auto slot = static_cast<std::uint8_t>(m_cars.size());
        m_cars.push_back(std::make_unique<CRoadWarrior>(slot, slot));
        CRoadWarrior& car = *m_cars.back();
        car.isLocalPlayer = slot == 0;
        car.playerDriven = slot == 0;
        world->roadWarriors.push_back(&car);
        world->vehicles.push_back(&car);
        return car;
    }

    void RemoveCars()
    {
        for (const auto& car : m_cars) {
            car->Reset();
            world->roadWarriors.erase(std::find(world->roadWarriors.begin(), world->roadWarriors.end(), car.get()));
        }
        m_cars.clear();
        world->vehicles.clear();
    }

    static float Apart(const CVehicle& a, const CVehicle& b)
    {
        return std::sqrt(a.position.DistanceSquaredXZ(b.position));
    }

    // Every two cars stand further apart than their hulls reach.
    void ExpectApart() const
    {
        for (std::size_t i = 0; i < m_cars.size(); ++i) {
            for (std::size_t j = i + 1; j < m_cars.size(); ++j) {
                const CVehicle& a = *m_cars[i];
                const CVehicle& b = *m_cars[j];
                EXPECT_GT(Apart(a, b), VehicleReach(a) + VehicleReach(b)) << "cars " << i << " and " << j;
            }
        }
    }

    // No car stands in the way ahead of a car put down before it (25 units in front of it, as wide as
    // both reaches and a unit).
    void ExpectOutOfTheWayOfEarlierCars() const
    {
        for (std::size_t i = 0; i < m_cars.size(); ++i) {
            for (std::size_t j = i + 1; j < m_cars.size(); ++j) {
                const CVehicle& earlier = *m_cars[i];
                const CVehicle& later = *m_cars[j];
                const Vec3 offset(later.position.x - earlier.position.x, 0.0f, later.position.z - earlier.position.z);
                const Vec3 heading = Vec3(earlier.at.x, 0.0f, earlier.at.z).Normalised();
                const float ahead = offset.Dot(heading);
                const float aside = std::fabs(offset.x * heading.z - offset.z * heading.x);
                EXPECT_FALSE(ahead > 0.0f && ahead <= 25.0f &&
                             aside < VehicleReach(earlier) + VehicleReach(later) + 1.0f)
                    << "car " << j << " stands " << ahead << " ahead of car " << i << " and " << aside << " aside";
            }
        }
    }

    // Full throttle on every car at once; each is 20 units from where it was put down within 3 s, and
    // the physics' solver never fails on them.
    void ExpectEachDrivesAway()
    {
        const long solverFailures = OdeMessageCount();
        std::vector<Vec3> starts;
        for (const auto& car : m_cars) {
            starts.push_back(car->position);
            car->forward = true;
        }
        std::vector<bool> away(m_cars.size(), false);
        for (int frame = 0; frame < static_cast<int>(3.0f / kDt); ++frame) {
            Frame();
            for (std::size_t i = 0; i < m_cars.size(); ++i) {
                away[i] = away[i] || std::sqrt(m_cars[i]->position.DistanceSquaredXZ(starts[i])) >= 20.0f;
            }
        }
        for (std::size_t i = 0; i < m_cars.size(); ++i) {
            EXPECT_TRUE(away[i]) << "car " << i << " put down at " << starts[i].x << ", " << starts[i].z;
        }
        EXPECT_EQ(OdeMessageCount(), solverFailures);
    }

    CAIManagerEntity m_ai;

private:
    std::vector<SVehicleDefinition> m_savedDefinitions;
};

TEST_F(VehiclePlacement, CarsPutDownAtOneBuildingInOneFrameOrWithinHalfASecondStandApartOutOfEachOthersWayAndDriveAway)
{
    struct Case {
        const char* name;
        std::vector<int> classes;  // of the cars in the order they are put down
        float within;              // seconds from the first placement to the last
        ox::Quaternion asked;      // the orientation each car asks for
        Vec3 firstAsked;           // where the first car asks to be, from the building; the others ask for it
    };
    constexpr int kLight = kVehicleClassLight;
    const Case cases[] = {
        {"2 cars in one frame", {kLight, kLight}, 0.0f, kNoTurn, Vec3()},
        {"5 cars in one frame", {kLight, kLight, kLight, kLight, kLight}, 0.0f, kNoTurn, Vec3()},
        {"2 cars within half a second", {kLight, kLight}, 0.5f, kNoTurn, Vec3()},
        {"5 cars within half a second", {kLight, kLight, kLight, kLight, kLight}, 0.5f, kNoTurn, Vec3()},
        // Cars that come with a heading of their own, as a client's does, keep it where they are put: the
        // first faces +z from the walk's first free place, and the next lies 20 ahead of it.
        {"2 cars facing +z", {kLight, kLight}, 0.0f, Facing(Vec3(0.0f, 0.0f, 1.0f)), Vec3()},
        // A car riding high stands 4 east of the walk's first free place, facing +z: the lines of sight
        // across that place pass under its hull, and the line dropped onto the place misses it; only its
        // reach keeps the light car off it.
        {"a light car beside a car riding high",
         {kVehicleClassHeavy, kLight},
         0.0f,
         Facing(Vec3(0.0f, 0.0f, 1.0f)),
         Vec3(24.0f, 0.0f, 0.0f)},
    };
    Building(kSpawnPlain, true, kSite, "spawnpoint_light0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.classes.size(); ++i) {
            if (i > 0 && c.within > 0.0f) {
                RunFor(c.within / static_cast<float>(c.classes.size() - 1));
            }
            CRoadWarrior& car = NewCar();
            car.Spawn(c.classes[i], i == 0 ? kSite + c.firstAsked : kSite, c.asked);
            ASSERT_TRUE(car.inPlay);
            if (c.classes[i] == kVehicleClassHeavy) {
                ASSERT_GT(car.position.y - 0.9f, kGround + 1.0f) << "its hull's bottom stands above the lines of sight";
            }
        }
        ASSERT_EQ(m_cars.front()->position.x, kSite.x + (c.firstAsked.x == 0.0f ? 20.0f : c.firstAsked.x))
            << "the first car stands at the walk's first free place, or where it asked";
        ExpectApart();
        ExpectOutOfTheWayOfEarlierCars();
        ExpectEachDrivesAway();
        RemoveCars();
    }
}

// A tanker is put down as a car is: on its own place when that is free, and clear of a car standing
// there otherwise, so that the physics never starts the two inside each other.
TEST_F(VehiclePlacement, ATankerAskingForTheCarsPlaceIsPutDownClearOfTheCar)
{
    SVehicleDefinition& tankers = GetWorldDefinitions().vehicleDefs[kVehicleClassObjective];
    const SVehicleDefinition savedTankers = tankers;
    tankers = QuickCar();
    tankers.vehicleClass = kVehicleClassObjective;
    CObjectiveVehicle tanker(50, 0);
    world->vehicles.push_back(&tanker);
    const Vec3 road(100.0f, kGround, 300.0f);
    tanker.Spawn(-1, road, kNoTurn);
    ASSERT_TRUE(tanker.inPlay);
    EXPECT_EQ(tanker.position.x, road.x) << "a free place is kept";
    EXPECT_EQ(tanker.position.z, road.z);
    tanker.Reset();

    CRoadWarrior& car = NewCar();
    car.Spawn(kVehicleClassLight, Vec3(300.0f, kGround, 300.0f), kNoTurn);
    ASSERT_TRUE(car.inPlay);
    tanker.Spawn(-1, car.position, kNoTurn);
    ASSERT_TRUE(tanker.inPlay);
    EXPECT_GT(Apart(tanker, car), VehicleReach(tanker) + VehicleReach(car));
    EXPECT_LT(Apart(tanker, car), 40.0f) << "one of the walk's first places";
    const float ground = world->surfaceGrid->GetHeight(tanker.position);
    EXPECT_GT(tanker.position.y, ground);
    EXPECT_LT(tanker.position.y, ground + 3.0f) << "just clear of the ground";
    tanker.Reset();
    tankers = savedTankers;
}

TEST_F(VehiclePlacement, AFreePlaceIsKeptAndAPlaceInAStructureMovesToTheWalksFirstFreeOne)
{
    CRoadWarrior& car = NewCar();
    const Vec3 open(300.0f, kGround, 300.0f);
    car.Spawn(kVehicleClassLight, open, kNoTurn);
    EXPECT_EQ(car.position.x, open.x) << "a free place is kept";
    EXPECT_EQ(car.position.z, open.z);
    car.Reset();

    // The building's box reaches 3 from its centre; the lines of sight 5 from the place.
    Building(kSpawnPlain, true, kSite, "spawnpoint_light0");
    EXPECT_FALSE(m_ai.IsPositionFree(kSite, VehicleReach(car)));
    EXPECT_FALSE(m_ai.IsPositionFree(kSite + Vec3(7.0f, 0.0f, 0.0f), VehicleReach(car)));
    const Vec3 found = m_ai.FindFreeSpawnPosition(kSite, VehicleReach(car));
    EXPECT_EQ(found.x, kSite.x + 20.0f) << "the walk's first move";
    EXPECT_EQ(found.y, kSite.y) << "y does not change";
    EXPECT_EQ(found.z, kSite.z);
}

TEST_F(VehiclePlacement, APlaceInsideABuildingWiderThanTheLinesOfSightIsNotFree)
{
    // The hall's walls stand 12 from its centre, beyond the lines of sight 5 to either side of it.
    Write("hall.dff", {SPart{-1, Vec3(), 12.0f}});
    Write("hall_col.dff", {test_models::BoxPart(Vec3(12.0f, 4.0f, 12.0f))});
    GetWorldDefinitions().spawnDefs[kSpawnHeavyVehicles].strModelPath = "hall.dff";
    Building(kSpawnHeavyVehicles, true, kSite, "spawnpoint_heavy0");
    CRoadWarrior& car = NewCar();
    car.Spawn(kVehicleClassLight, kSite, kNoTurn);
    ASSERT_TRUE(car.inPlay);
    EXPECT_FALSE(m_ai.IsPositionFree(kSite + Vec3(4.0f, 0.0f, -6.0f), VehicleReach(car)));
    EXPECT_GT(std::max(std::fabs(car.position.x - kSite.x), std::fabs(car.position.z - kSite.z)), 12.0f)
        << "put down outside the hall";
}

TEST_F(VehiclePlacement, APlaceOffTheTerrainOrWithoutRoomAnywhereIsNotFreeAndTheSearchGivesUpWithTheStart)
{
    for (const Vec3& outside : {Vec3(-0.01f, kGround, 50.0f), Vec3(kSide + 1.0f, kGround, 50.0f),
                                Vec3(50.0f, kGround, std::nanf("")), Vec3(std::nanf(""), kGround, 50.0f)}) {
        EXPECT_FALSE(m_ai.IsPositionFree(outside, 1.0f)) << outside.x << ", " << outside.z;
    }
    // A reach as wide as the level finds no room anywhere once one car stands in it.
    NewCar().Spawn(kVehicleClassLight, Vec3(300.0f, kGround, 300.0f), kNoTurn);
    const Vec3 start(50.0f, kGround, 50.0f);
    testing::internal::CaptureStderr();
    const Vec3 found = m_ai.FindFreeSpawnPosition(start, 2.0f * kSide);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("No free spawn position within 600 units"), std::string::npos) << warning;
    EXPECT_EQ(found.x, start.x);
    EXPECT_EQ(found.z, start.z);
}

TEST_F(VehiclePlacement, ACarPutDownBesideItsBuildingFacesOpenGroundAndDrivesAway)
{
    // Without an orientation a car east of the level's middle would face west, into the building.
    Building(kSpawnPlain, true, kSite, "spawnpoint_light0");
    CRoadWarrior& car = NewCar();
    car.Spawn(kVehicleClassLight, kSite + Vec3(9.0f, 0.0f, 0.0f), kNoTurn);
    ASSERT_TRUE(car.inPlay);
    ASSERT_EQ(car.position.x, kSite.x + 9.0f) << "the place itself is free";
    const Vec3 heading = QuaternionRotateVector(car.orientation, Vec3(0.0f, 0.0f, 1.0f));
    const Vec3 toBuilding = Vec3(kSite.x - car.position.x, 0.0f, kSite.z - car.position.z).Normalised();
    EXPECT_LT(heading.Dot(toBuilding), 0.75f) << "turned at least 45 degrees away from the building";
    const Vec3 start = car.position;
    car.forward = true;
    RunFor(3.0f);
    EXPECT_GE(std::sqrt(car.position.DistanceSquaredXZ(start)), 15.0f);
}

// The player's car stands facing -x when a bot is put down near it: the bot never lands in the way
// ahead of the car (25 units in front of it, as wide as both reaches), wherever it asks to be; behind
// the car is free. The two then drive away at once.
TEST_F(VehiclePlacement, ACarIsNeverPutDownInTheWayAheadOfACarInPlay)
{
    struct Case {
        const char* name;
        Vec3 asked;
        bool kept;
    };
    const Vec3 open(300.0f, kGround, 300.0f);
    const Case cases[] = {{"at the car's own place", open, false},
                          {"15 ahead of it", open + Vec3(-15.0f, 0.0f, 0.0f), false},
                          {"15 behind it", open + Vec3(15.0f, 0.0f, 0.0f), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRoadWarrior& player = NewCar();
        player.Spawn(kVehicleClassLight, open, Facing(Vec3(-1.0f, 0.0f, 0.0f)));
        ASSERT_EQ(player.position.x, open.x);
        CRoadWarrior& bot = NewCar();
        bot.Spawn(kVehicleClassLight, c.asked, kNoTurn);
        ASSERT_TRUE(bot.inPlay);
        EXPECT_EQ(bot.position.x == c.asked.x && bot.position.z == c.asked.z, c.kept);
        const float ahead = open.x - bot.position.x;
        const float aside = std::fabs(bot.position.z - open.z);
        EXPECT_FALSE(ahead > 0.0f && ahead <= 25.0f && aside < VehicleReach(player) + VehicleReach(bot) + 1.0f)
            << "the bot stands " << ahead << " ahead of the car and " << aside << " aside";
        ExpectEachDrivesAway();
        RemoveCars();
    }
}

// A car put down beside the way ahead of a car in play turns so that its own way ahead never crosses
// the other's: without a turn it would face west, across the way of the car standing west of it and
// facing north.
TEST_F(VehiclePlacement, ACarPutDownBesideTheWayAheadOfACarInPlayFacesAwayFromIt)
{
    const Vec3 open(300.0f, kGround, 300.0f);
    CRoadWarrior& standing = NewCar();
    standing.Spawn(kVehicleClassLight, open, Facing(Vec3(0.0f, 0.0f, 1.0f)));
    CRoadWarrior& car = NewCar();
    const Vec3 asked = open + Vec3(15.0f, 0.0f, 12.0f);
    car.Spawn(kVehicleClassLight, asked, kNoTurn);
    ASSERT_EQ(car.position.x, asked.x) << "the place itself is free";
    ASSERT_EQ(car.position.z, asked.z);
    const float lane = VehicleReach(standing) + VehicleReach(car) + 1.0f;
    for (float along = 0.0f; along <= 25.0f; along += 1.0f) {
        const Vec3 ahead = car.position + car.at * along;
        const bool inTheWay = ahead.z > open.z && ahead.z <= open.z + 25.0f && std::fabs(ahead.x - open.x) < lane;
        EXPECT_FALSE(inTheWay) << along << " ahead of the car is in the other's way";
    }
}

TEST_F(VehiclePlacement, AGivenOrientationIsKeptWhereThePlaceIsFree)
{
    ox::Quaternion turned = kNoTurn;
    RotateOrientation(turned, Vec3(0.0f, 1.0f, 0.0f), 30.0f);
    Building(kSpawnPlain, true, kSite, "spawnpoint_light0");
    CRoadWarrior& car = NewCar();
    car.Spawn(kVehicleClassLight, kSite + Vec3(9.0f, 0.0f, 0.0f), turned);
    EXPECT_EQ(car.orientation.y, turned.y);
    EXPECT_EQ(car.orientation.w, turned.w);
}

}  // namespace
}  // namespace gd
