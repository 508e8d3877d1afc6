#include "world/objective_vehicle.h"
#include "world/tests/vehicle_test_fixture.h"

#include <memory>
#include <string>

namespace gd {
namespace {

// The fixture's flat level behind walls as thick as the sample level's, and vehicles driven at them.
class LevelWalls : public VehicleTest {
protected:
    enum EDriverKind {
        kPlayersCar,
        kFarCar,
        kFarTanker,
        kTankerNearAPlayer
    };

    static constexpr float kWall = 50.0f;
    static constexpr float kTopSpeed = 18.0f;  // the fixture's light car on its wheels

    void SetUp() override
    {
        VehicleTest::SetUp();
        m_world->levelDef.fInvisibleWallSize = kWall;
        SMessage message;
        message.iId = kMsgShutdown;
        m_physics->HandleMessage(message);
        message.iId = kMsgInitialise;
        ASSERT_TRUE(m_physics->HandleMessage(message));
        ASSERT_TRUE(m_physics->CreateTerrain());
        GetDynamicsEngine()->RunNonStepPass();
        SVehicleDefinition tanker = LightCar();
        tanker.vehicleClass = 3;
        m_savedTanker = GetWorldDefinitions().vehicleDefs[3];
        GetWorldDefinitions().vehicleDefs[3] = tanker;
    }

    void TearDown() override
    {
        TakeEveryVehicleAway();
        GetWorldDefinitions().vehicleDefs[3] = m_savedTanker;
        VehicleTest::TearDown();
    }

    // Frames of the world's order for the cars and the tankers.
    void Drive(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
            for (auto& car : m_cars) {
                Send(*car, kMsgDrive, kDt);
            }
            for (auto& tanker : m_tankers) {
                Send(*tanker, kMsgDrive, kDt);
            }
            m_physics->Update(kDt);
            for (auto& car : m_cars) {
                Send(*car, kMsgPhysicsStep, kDt);
            }
            for (auto& tanker : m_tankers) {
                Send(*tanker, kMsgPhysicsStep, kDt);
            }
        }
    }

    // The vehicle put down at the point with the heading; a tanker near a player has the player's car
    // parked 100 units back from it, towards the middle.
    CWheeledVehicle& PutDown(EDriverKind driver, const Vec3& at, const ox::Quaternion& heading, const Vec3& outwards)
    {
        if (driver == kPlayersCar || driver == kFarCar) {
            CRoadWarrior& car = SpawnCar(at, driver == kPlayersCar);
            car.Reset();
            car.Spawn(0, at, heading);
            return car;
        }
        if (driver == kTankerNearAPlayer) {
            SpawnCar(at - outwards * 100.0f, false).playerDriven = true;
        }
        m_tankers.push_back(std::make_unique<CObjectiveVehicle>(static_cast<std::uint8_t>(20), 0));
        CObjectiveVehicle& tanker = *m_tankers.back();
        m_world->objectiveVehicles.push_back(&tanker);
        tanker.Spawn(-1, at, heading);
        return tanker;
    }

    void TakeEveryVehicleAway()
    {
        for (auto& car : m_cars) {
            car->Reset();
        }
        for (auto& tanker : m_tankers) {
            tanker->Reset();
        }
        m_world->roadWarriors.clear();
        m_cars.clear();
        m_world->objectiveVehicles.clear();
        m_tankers.clear();
    }

private:
    std::vector<std::unique_ptr<CObjectiveVehicle>> m_tankers;
    SVehicleDefinition m_savedTanker;
};

// One of the four walls: the unit vector from the level's middle towards it.
struct SWall {
    const char* name;
    Vec3 outwards;
};

const SWall kWalls[] = {
    {"+x", Vec3(1, 0, 0)},
    {"-x", Vec3(-1, 0, 0)},
    {"+z", Vec3(0, 0, 1)},
    {"-z", Vec3(0, 0, -1)},
};

TEST_F(LevelWalls, CarsAndTankersDrivenIntoEachWallForwardsAndBackwardsAtTopSpeedStopAtIt)
{
    const std::pair<EDriverKind, const char*> drivers[] = {
        {kPlayersCar, "the player's car"},
        {kFarCar, "a car far from every player, moved without its body"},
        {kFarTanker, "a tanker far from every player"},
        {kTankerNearAPlayer, "a tanker near a player's car"},
    };
    const Vec3 middle(kSide / 2.0f, 0.0f, kSide / 2.0f);
    const float face = kSide / 2.0f - kWall;  // from the middle to each wall's inner face
    for (const auto& [driver, name] : drivers) {
        for (const SWall& wall : kWalls) {
            for (const bool backwards : {false, true}) {
                SCOPED_TRACE(std::string(name) + " towards the " + wall.name + " wall" +
                             (backwards ? ", backwards" : ", forwards"));
                // 40 units from the wall's face, facing it, or facing away when backwards, coming at top speed.
                const Vec3 start = middle + wall.outwards * (face - 40.0f);
                CWheeledVehicle& vehicle =
                    PutDown(driver, start, Facing(backwards ? wall.outwards * -1.0f : wall.outwards), wall.outwards);
                ASSERT_TRUE(vehicle.inPlay);
                Launch(vehicle, wall.outwards * kTopSpeed);
                (backwards ? vehicle.reverse : vehicle.forward) = true;
                vehicle.turbo = true;

                Drive(8.0f);
                const float gap = face - (vehicle.position - middle).Dot(wall.outwards);
                EXPECT_GT(gap, 1.0f) << "in the wall";
                EXPECT_LT(gap, 6.0f) << "short of the wall";
                TakeEveryVehicleAway();
            }
        }
    }
}

}  // namespace
}  // namespace gd
