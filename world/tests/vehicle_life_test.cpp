#include "physics/spatial_helpers.h"
#include "physics/tests/physics_test_support.h"
#include "presentation/models/model.h"
#include "world/tests/manual_counter_clock.h"
#include "world/tests/vehicle_test_fixture.h"
#include "world/world_ai.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gd {
namespace {

const ox::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// The corners lie beyond the test level. No AI is installed to search for a free place (its search gives
// up there too): each car stands where it was put, and with no open ground ahead whichever way it turns
// it keeps its corner's yaw.
TEST_F(VehicleTest, PlacementTurnsByTheCornerOfTheLevelRefillsHealthAndRespawnsOnce)
{
    struct Case {
        Vec3 at;
        float yawDegrees;
    };
    const Case cases[] = {{Vec3(1600, 0, 2100), -45.0f},
                          {Vec3(1000, 0, 1600), 90.0f},
                          {Vec3(1600, 0, 500), 45.0f},
                          {Vec3(1400, 0, 1000), -90.0f},
                          {Vec3(1600, 0, 1600), -90.0f}};
    m_cars.push_back(std::make_unique<CRoadWarrior>(3, 3));
    CRoadWarrior& car = *m_cars.back();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yawDegrees);
        m_network.sends.clear();
        car.health = 0.0f;
        car.Spawn(0, c.at, kIdentity);
        ASSERT_TRUE(car.inPlay);
        const float yaw = c.yawDegrees / kDegreesPerRadian;
        EXPECT_NEAR(car.at.x, std::sin(yaw), 1e-3f);
        EXPECT_NEAR(car.at.z, std::cos(yaw), 1e-3f);
        EXPECT_EQ(car.health, 100.0f);
        EXPECT_EQ(car.wheels.size(), 4u);
        EXPECT_EQ(car.position.x, c.at.x);
        EXPECT_EQ(car.position.z, c.at.z);
        EXPECT_EQ(car.lastPosition.x, car.position.x);

        car.Spawn(0, Vec3(50, 0, 50), kIdentity);
        EXPECT_EQ(car.wheels.size(), 4u) << "a vehicle in play is not placed again";
        EXPECT_EQ(m_network.sends, std::vector<std::string>{"placement:3"});

        car.Reset();
        EXPECT_FALSE(car.inPlay);
        EXPECT_FALSE(car.alive);
        EXPECT_EQ(car.physicsState.body, nullptr);
        EXPECT_EQ(car.physicsState.space, nullptr);
        EXPECT_TRUE(car.wheels.empty());
        EXPECT_EQ(car.model, nullptr) << "a road warrior leaves play without its class";
        EXPECT_EQ(m_network.sends, (std::vector<std::string>{"placement:3", "reset:3"}));
        car.Reset();
        EXPECT_EQ(m_network.sends.size(), 2u) << "a vehicle out of play is not reset again";
    }
}

// A car is put down on its wheels, not dropped onto them: on flat ground and on slopes across and
// along its heading, its lowest wheel starts just above the ground and none starts inside it, and every
// wheel touches within a few tenths of a second.
TEST_F(VehicleTest, ACarIsPutDownJustClearOfTheGroundAndStandsOnItsWheelsAtOnce)
{
    struct Case {
        const char* name;
        float riseAlongX;  // height gained per unit of x; the car faces +z
        float riseAlongZ;
    };
    const Case cases[] = {{"flat", 0.0f, 0.0f}, {"a slope across the car", 0.15f, 0.0f}, {"uphill ahead", 0.0f, 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::size_t>(m_grid->cellsPerSide);
        for (std::size_t iz = 0; iz < n; ++iz) {
            for (std::size_t ix = 0; ix < n; ++ix) {
                const std::size_t point = static_cast<std::size_t>(m_grid->rowStart[iz]) + ix;
                m_grid->heights[point] =
                    kGround +
                    (c.riseAlongX * static_cast<float>(ix) + c.riseAlongZ * static_cast<float>(iz)) * kCellSize;
                m_grid->normals[point] = Vec3(-c.riseAlongX, 1.0f, -c.riseAlongZ).Normalised();
            }
        }
        CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
        ASSERT_TRUE(car.inPlay);
        ASSERT_EQ(car.position.x, 320.0f) << "put down where asked";
        float lowest = 1e9f;
        for (const CWheel* wheel : car.wheels) {
            const Vec3 centre = car.position + QuaternionRotateVector(car.orientation, wheel->anchor) -
                                Vec3(0.0f, LightCar().fSuspensionHeight, 0.0f);
            const float clearance = centre.y - wheel->radius - m_grid->GetHeight(centre);
            EXPECT_GE(clearance, 0.0f) << "wheel " << wheel->wheelIndex << " starts above the ground";
            lowest = std::min(lowest, clearance);
        }
        EXPECT_LT(lowest, 0.3f) << "the lowest wheel starts just clear of the ground";

        float touched = -1.0f;
        for (int frame = 1; frame <= static_cast<int>(1.0f / kDt) && touched < 0.0f; ++frame) {
            Frame();
            if (std::all_of(car.wheels.begin(), car.wheels.end(), [](const CWheel* w) { return w->grounded; })) {
                touched = static_cast<float>(frame) * kDt;
            }
        }
        EXPECT_GE(touched, 0.0f) << "every wheel touches";
        EXPECT_LE(touched, 0.4f);
        EXPECT_GT(car.up.y, 0.9f);
        car.Reset();
    }
}

// A car put down on its roof, the player's own and a bot beside it, lies there a while and is then righted
// where it lies: within a few seconds it stands on its wheels near the place it fell.
TEST_F(VehicleTest, ACarLyingOnItsRoofIsPutBackOnItsWheelsWhereItLiesWithinAFewSeconds)
{
    const ox::Quaternion onItsRoof{0.0f, 0.0f, 1.0f, 0.00001f};
    CRoadWarrior& player = SpawnCar(Vec3(320, 0, 320));
    CRoadWarrior& bot = SpawnCar(Vec3(340, 0, 320), false);
    for (CRoadWarrior* car : {&player, &bot}) {
        car->PutDownAtRest(car->position + Vec3(0.0f, 2.0f, 0.0f), onItsRoof);
    }
    RunFor(1.0f);
    for (const CRoadWarrior* car : {&player, &bot}) {
        ASSERT_LT(car->up.y, -0.9f) << "lies on its roof";
        ASSERT_EQ(car->physicsState.physicsLod, kPhysicsLodFull);
    }
    const Vec3 fell[2] = {player.position, bot.position};
    RunFor(4.0f);
    for (const CRoadWarrior* car : {&player, &bot}) {
        SCOPED_TRACE(car == &player ? "the player's car" : "the bot");
        EXPECT_GT(car->up.y, 0.95f) << "upright";
        for (const CWheel* wheel : car->wheels) {
            EXPECT_LT(wheel->position.y, car->position.y) << "wheel " << wheel->wheelIndex << " below the hull";
            EXPECT_LT(wheel->position.y - wheel->radius, kGround + 0.1f)
                << "wheel " << wheel->wheelIndex << " on the ground";
        }
        const Vec3& place = fell[car == &player ? 0 : 1];
        EXPECT_LT(std::hypot(car->position.x - place.x, car->position.z - place.z), 1.0f) << "where it lay";
    }
}

// Where the AI finds a free place: a set distance along x from where it is asked.
class CFreePlaceAlongX : public CWorldAI {
public:
    Vec3 FindFreeSpawnPosition(const Vec3& start, float /*reach*/) override
    {
        ++asked;
        return start + Vec3(kStep, 0.0f, 0.0f);
    }

    static constexpr float kStep = 20.0f;
    int asked = 0;
};

// A car that came to lie on its roof on another car's roof is put back on its wheels beside it, at the
// free place the AI finds, and the car beneath stays on its wheels. Put down where it lay, it stood
// inside the other car, which pushed it out onto its own roof again, or onto the other's.
TEST_F(VehicleTest, ACarLyingOnAnotherIsPutBackOnItsWheelsAtAFreePlaceBesideIt)
{
    CRoadWarrior& below = SpawnCar(Vec3(320, 0, 320));
    CRoadWarrior& above = SpawnCar(Vec3(360, 0, 320), false);
    CFreePlaceAlongX ai;
    SetWorldAI(&ai);
    // The placement rules see the cars of the world's list; it lets go of them, and the AI goes, whatever
    // the outcome.
    struct SInPlay {
        std::vector<CVehicle*>& list;
        ~SInPlay()
        {
            list.clear();
            SetWorldAI(nullptr);
        }
    } inPlay{m_world->vehicles};
    inPlay.list = {&below, &above};
    RunFor(0.5f);
    above.PutDownAtRest(below.position + Vec3(0.0f, 1.6f, 0.0f), ox::Quaternion{0.0f, 0.0f, 1.0f, 0.00001f});
    RunFor(1.0f);
    ASSERT_LT(above.up.y, -0.9f) << "lies on its roof";
    ASSERT_GT(above.position.y, below.position.y + 0.5f) << "on the other's roof";
    RunFor(3.0f);
    EXPECT_EQ(ai.asked, 1);
    EXPECT_GT(above.up.y, 0.95f) << "upright";
    EXPECT_NEAR(above.position.x - below.position.x, CFreePlaceAlongX::kStep, 1.0f) << "at the free place";
    EXPECT_NEAR(above.position.y, below.position.y, 0.2f) << "on the ground beside it, not on its roof";
    EXPECT_GT(below.up.y, 0.95f) << "the car beneath stays on its wheels";
    RunFor(1.0f);
    EXPECT_GT(above.up.y, 0.95f) << "and so does the righted one";
}

TEST_F(VehicleTest, SpawningAClassOutsideTheDefinitionsChangesNothing)
{
    m_cars.push_back(std::make_unique<CRoadWarrior>(0, 0));
    CRoadWarrior& car = *m_cars.back();
    for (const int type : {CWorldDefinitions::kVehicleSlots, 99, -7}) {
        car.Spawn(type, Vec3(100, 0, 100), kIdentity);
        EXPECT_FALSE(car.inPlay) << type;
        EXPECT_EQ(car.vehicleType, -1);
        EXPECT_EQ(car.model, nullptr);
    }
    EXPECT_FALSE(car.PlaceAt(Vec3(100, 0, 100), kIdentity)) << "no model, no placement";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    car.Spawn(0, Vec3(nan, 0, 100), kIdentity);
    car.Spawn(0, Vec3(100, 0, 100), ox::Quaternion{0, 0, 0, nan});
    EXPECT_FALSE(car.inPlay) << "a spawn at a place that is not finite";
    EXPECT_EQ(car.vehicleType, -1);
    EXPECT_TRUE(m_network.sends.empty());
}

TEST_F(VehicleTest, AHundredLivesLeaveNothingBehind)
{
    COdeMemory odeMemory;
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    RunFor(0.2f);
    car.Reset();
    const long long odeBytes = COdeMemory::LiveBytes();
    const int awakeGeoms = dSpaceGetNumGeoms(GetCollisionEngine()->GetAwakeSpace());
    const ox::test::LiveObjects engineObjects = ox::test::CountLiveObjects();
    for (int life = 0; life < 100; ++life) {
        car.Spawn(0, Vec3(320, 0, 320), ox::Quaternion{0.0f, 0.00001f, 0.0f, 1.0f});
        car.forward = life % 2 == 0;
        Frame();
        Frame();
        Frame();
        car.Reset();
    }
    EXPECT_EQ(COdeMemory::LiveBytes(), odeBytes);
    EXPECT_EQ(dSpaceGetNumGeoms(GetCollisionEngine()->GetAwakeSpace()), awakeGeoms);
    EXPECT_EQ(ox::test::CountLiveObjects(), engineObjects);
}

TEST_F(VehicleTest, MoreWheelsThanTheModelHasBuildsTheModelsAndWarns)
{
    GetWorldDefinitions().vehicleDefs[0].uiNumWheels = 6;
    testing::internal::CaptureStderr();
    CRoadWarrior& car = SpawnCar(Vec3(320, 0, 320));
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(car.wheels.size(), 4u);
    EXPECT_NE(warning.find("asks for 6 wheels"), std::string::npos) << warning;
    RunFor(0.5f);
    for (const CWheel* wheel : car.wheels) {
        EXPECT_GT(wheel->radius, 0.0f);
    }
}

class ReceivedMotion : public VehicleTest {
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        m_clock.seconds = 5000.0;
        m_car = &SpawnCar(Vec3(320, 0, 320), false);
        m_car->authority = false;
        m_placed = m_car->position;
    }

    void Receive(const Vec3& p, const Vec3& v, const Vec3& w, float age)
    {
        m_car->ApplyNetworkMotion(p, kIdentity, v, w, 0.3f, 0.6f, age);
    }

    CManualClock m_clock;
    CRoadWarrior* m_car = nullptr;
    Vec3 m_placed;
};

TEST_F(ReceivedMotion, TeleportsExtrapolatesWithinTheWindowAndRefusesWhatIsNotFinite)
{
    struct Case {
        const char* name;
        double secondsSincePlacement;
        Vec3 velocity;
        Vec3 angular;
        float age;
        float expectedX;
        bool stamps;
    };
    const Case cases[] = {
        {"standing still teleports without a stamp", 0.1, Vec3(), Vec3(), 0.1f, 100.0f, false},
        {"a recent motion is moved on by its age", 0.1, Vec3(10, 0, 0), Vec3(), 0.1f, 101.0f, true},
        {"an age of 0.2 or more is not", 0.1, Vec3(10, 0, 0), Vec3(), 0.2f, 100.0f, true},
        {"nor one 0.2 s or more after the previous", 0.25, Vec3(10, 0, 0), Vec3(), 0.1f, 100.0f, true},
        {"a negative age counts as 0", 0.1, Vec3(10, 0, 0), Vec3(), -5.0f, 100.0f, true},
        {"a spin turns the velocity on the way", 0.1, Vec3(10, 0, 0), Vec3(0, 3, 0), 0.1f, 100.98f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_car->lastMotionTime = 5000.0;
        m_clock.seconds = 5000.0 + c.secondsSincePlacement;
        m_car->bodyDirty = false;
        Receive(Vec3(100, 7, 50), c.velocity, c.angular, c.age);
        EXPECT_NEAR(m_car->position.x, c.expectedX, 0.02f);
        EXPECT_EQ(m_car->throttle, 0.6f);
        EXPECT_TRUE(m_car->bodyDirty);
        EXPECT_EQ(m_car->lastMotionTime, c.stamps ? m_clock.seconds : 5000.0);
        EXPECT_EQ(m_car->position.z < 49.9f, !c.angular.IsZero()) << "turned towards -z by the spin";
        if (c.stamps) {
            EXPECT_EQ(m_car->lastPosition.x, 100.0f) << "the received position, not the extrapolated one";
        }
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    m_car->bodyDirty = false;
    const Vec3 before = m_car->position;
    Receive(Vec3(nan, 0, 0), Vec3(1, 0, 0), Vec3(), 0.0f);
    Receive(Vec3(1, 2, 3), Vec3(inf, 0, 0), Vec3(), 0.0f);
    Receive(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, nan, 0), 0.0f);
    Receive(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(), nan);
    m_car->ApplyNetworkMotion(Vec3(1, 2, 3), ox::Quaternion{0, 0, 0, inf}, Vec3(), Vec3(), 0.0f, 0.0f, 0.0f);
    m_car->ApplyNetworkMotion(Vec3(1, 2, 3), kIdentity, Vec3(), Vec3(), nan, 0.0f, 0.0f);
    EXPECT_FALSE(m_car->bodyDirty);
    EXPECT_EQ(m_car->position.x, before.x);
}

TEST_F(ReceivedMotion, TheWindowHoldsAfterDaysOfUptime)
{
    // A month on the clock: a float stamp would round the placement to a quarter second.
    m_clock.seconds = 30.0 * 86400.0 + 0.12;
    m_car->Reset();
    m_car->Spawn(0, Vec3(320, 0, 320), kIdentity);
    m_clock.seconds += 0.1;
    Receive(Vec3(100, 7, 50), Vec3(10, 0, 0), Vec3(), 0.1f);
    EXPECT_NEAR(m_car->position.x, 101.0f, 0.02f);
}

TEST_F(ReceivedMotion, IsPushedIntoTheBodyOnTheNextDriveAndTheClientNeverReadsItBack)
{
    Receive(Vec3(300, 9, 310), Vec3(5, 0, 0), Vec3(), 0.0f);
    Send(*m_car, kMsgDrive, kDt);
    EXPECT_FALSE(m_car->bodyDirty);
    const dReal* body = dBodyGetPosition(m_car->physicsState.body);
    EXPECT_NEAR(body[0], 300.0, 1e-4);
    EXPECT_NEAR(body[1], 9.0 - 0.3, 1e-4) << "the body sits at the mass offset";
    const dReal* bodyVelocity = dBodyGetLinearVel(m_car->physicsState.body);
    EXPECT_NEAR(bodyVelocity[0], 5.0, 1e-4);

    // Out of the frames' drive: only the physics update and message run, a second of them.
    for (int frame = 0; frame < 60; ++frame) {
        m_physics->Update(kDt);
        Send(*m_car, kMsgPhysicsStep, kDt);
    }
    EXPECT_NEAR(m_car->position.x, 305.0f, 0.05f) << "integrated from its own velocity";
    EXPECT_EQ(m_car->position.y, 9.0f) << "never read back from the falling body";

    // State that is not finite, set from outside, never reaches the body.
    m_car->position.y = std::numeric_limits<float>::quiet_NaN();
    m_car->bodyDirty = true;
    Send(*m_car, kMsgDrive, kDt);
    EXPECT_TRUE(std::isfinite(dBodyGetPosition(m_car->physicsState.body)[1]));
    m_car->position.y = 9.0f;

    // Received speeds beyond the read-back's caps are cut to them.
    Receive(Vec3(300, 9, 310), Vec3(300, 0, 0), Vec3(0, 50, 0), 0.0f);
    Send(*m_car, kMsgDrive, kDt);
    EXPECT_NEAR(dBodyGetLinearVel(m_car->physicsState.body)[0], 100.0, 0.05);
    EXPECT_NEAR(dBodyGetAngularVel(m_car->physicsState.body)[1], 6.2831855, 0.01);
}

}  // namespace
}  // namespace gd
